#pragma once

#include "host/window/window_module.hpp"

namespace dravel {

// The window's module (window_module.hpp): from beside the program in a build
// tree, else from the installed library folder's dravel/ (found from the program's
// own folder, so that an installed tree may be moved). Throws std::runtime_error
// saying why when it cannot be loaded. Loaded once for the process's life: a
// second call finds it loaded.
const WindowModule& load_window_module();

}  // namespace dravel
