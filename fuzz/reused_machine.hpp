#pragma once

// One PC for every input of a target that uses only memory and DOS, put back before
// each input to what such a target can see of power-on: conventional memory copied
// back, DOS reset (no file open, the arena whole again), interrupts enabled.
// Powering on a fresh machine costs more than most inputs' own work.

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/machine.hpp"
#include "test_host.hpp"

namespace dravel::fuzzing {

class ReusedMachine {
 public:
  explicit ReusedMachine(MachineConfig config = {})
      : pc_(std::move(config), host_),
        power_on_memory_(pc_.memory.data(), pc_.memory.data() + ConventionalMemory::size) {}
  ReusedMachine(const ReusedMachine&) = delete;
  ReusedMachine& operator=(const ReusedMachine&) = delete;

  Machine& restore() {
    std::memcpy(pc_.memory.data(), power_on_memory_.data(), power_on_memory_.size());
    // The arena starts at the program's control block, the paragraph before it.
    pc_.dos.reset(pc_.config().data_directory, std::uint16_t(pc_.program_segment() - 1), pc_.top_of_memory());
    pc_.sti();
    return pc_;
  }

 private:
  testing::TestHost host_;
  Machine pc_;
  std::vector<std::uint8_t> power_on_memory_;
};

}  // namespace dravel::fuzzing
