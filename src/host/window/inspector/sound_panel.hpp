#pragma once

namespace dravel {

struct MachineSnapshot;

// The player as the inspector shows it: the device, the rate, the timer and the
// interrupt controller; each channel's sample, note, period, step and volume
// (drawn as the level bars show it) over a strip of its waveform with the loop and
// the playing position; the order, pattern and row with the rows around it in
// tracker notation. `scale`: the text's, which the strips and bars follow.
void draw_sound_panel(const MachineSnapshot& snapshot, float scale);

}  // namespace dravel
