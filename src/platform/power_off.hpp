#pragma once

#include <string>

namespace dravel {

// The host ended the run (window closed, Ctrl-C, input gone). Thrown at the next
// foreground platform access after Machine::power_off, never inside an interrupt.
struct PowerOff {
  int status;
  std::string reason;
};

}  // namespace dravel
