#pragma once

namespace dravel {

class Bus;

// The program as DOS starts it: lays out its data, runs the dialogue and the show,
// restores the text screen and ends through DOS function 0x4C (ProgramTerminated).
// A host that ends the run early makes it leave through RunStopped, after the same
// stop order.
void dravel_entry_point(Bus& pc);

}  // namespace dravel
