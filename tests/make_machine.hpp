#pragma once

// A virtual PC on the heap: at 1.4 MB (1 MiB of conventional memory, 256 KiB of
// display memory, a byte for each of the 64 Ki ports) it is too big for a test's
// stack.

#include <memory>
#include <utility>

#include "platform/host.hpp"
#include "platform/machine.hpp"

namespace dravel::testing {

inline std::unique_ptr<Machine> make_machine(Host& host, MachineConfig config = {}) {
  return std::make_unique<Machine>(std::move(config), host);
}

}  // namespace dravel::testing
