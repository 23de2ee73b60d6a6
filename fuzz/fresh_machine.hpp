#pragma once

// A freshly powered-on PC for every input, built each time in the same storage: a
// new 1.4 MB object would cost more in page faults than most inputs cost in work,
// and a machine kept from the input before would make a finding depend on it.

#include <optional>
#include <utility>

#include "platform/machine.hpp"
#include "test_host.hpp"

namespace dravel::fuzzing {

class FreshMachine {
 public:
  Machine& power_on(MachineConfig config = {}) {
    machine_.reset();
    host_.emplace();
    return machine_.emplace(std::move(config), *host_);
  }
  // The front end of the machine last powered on; set its keys and hooks before
  // the run.
  testing::TestHost& host() { return *host_; }

 private:
  std::optional<testing::TestHost> host_;
  std::optional<Machine> machine_;
};

}  // namespace dravel::fuzzing
