#pragma once

#include <string>

namespace dravel {

// The keys the window answers, as the programs' help lists them under "Keys in
// the window:": the inspector's only where the build has one.
std::string window_keys_help();

}  // namespace dravel
