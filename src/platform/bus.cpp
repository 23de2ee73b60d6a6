#include "platform/bus.hpp"

#include "platform/machine.hpp"

namespace dravel {

// Every Bus is a Machine, so each call goes straight on to the machine's own (the
// display window's memory accesses are with the machine's).

namespace {

Machine& machine_of(Bus& bus) { return static_cast<Machine&>(bus); }
const Machine& machine_of(const Bus& bus) { return static_cast<const Machine&>(bus); }

}  // namespace

std::uint8_t Bus::poll(std::uint16_t port, std::uint8_t mask, std::uint8_t want, std::uint32_t limit) {
  return machine_of(*this).poll(port, mask, want, limit);
}

std::uint8_t Bus::poll(std::uint16_t port, std::uint8_t mask, std::uint8_t want, WordWatch until) {
  return machine_of(*this).poll(port, mask, want, until);
}

void Bus::cli() { machine_of(*this).cli(); }
void Bus::sti() { machine_of(*this).sti(); }

void Bus::int10(Registers& r) { machine_of(*this).int10(r); }
void Bus::int16(Registers& r) { machine_of(*this).int16(r); }
void Bus::int21(Registers& r) { machine_of(*this).int21(r); }

std::uint16_t Bus::program_segment() const { return machine_of(*this).program_segment(); }

}  // namespace dravel
