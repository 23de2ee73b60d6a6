#pragma once

#include <cstdint>
#include <string>

namespace dravel {

// The run ended from outside the program: the host asked (window closed, Ctrl-C),
// thrown at the next foreground platform access after Machine::request_stop and
// never inside an interrupt; or int 16h needed a key after the host's input had
// ended.
struct RunStopped {
  enum class Cause : std::uint8_t { host_request, input_ended };
  Cause cause;
  int status;  // the host's, with host_request
  std::string reason;
};

}  // namespace dravel
