#pragma once

#include <string>

namespace dravel {

struct MachineSnapshot;

// A snapshot decoded for the page's inspector, as one JSON object: the numbers and
// the words the window's panels show, from the same decoders (the show's state and
// what the scene waits for; the VGA's fields, registers and split; the player's
// device, rate, interrupts, pattern rows in tracker notation and channels). The
// big arrays (memory, DAC, wave strips) are not in it: the page reads them as they
// are.
std::string snapshot_json(const MachineSnapshot& s);

}  // namespace dravel
