#include "show/dos_calls.hpp"

#include "platform/machine.hpp"

namespace dravel {

namespace {

Registers call(Machine& pc, std::uint8_t function, Registers r = {}) {
  r.set_ah(function);
  pc.int21(r);
  return r;
}

}  // namespace

void dos_print(Machine& pc, FarPointer text) {
  call(pc, 0x09, {.dx = text.offset, .ds = text.segment});
}

std::optional<std::uint16_t> dos_open_for_reading(Machine& pc, FarPointer name) {
  Registers r = call(pc, 0x3D, {.ax = 0x00, .dx = name.offset, .ds = name.segment});
  if (r.carry) return std::nullopt;
  return r.ax;
}

std::optional<std::uint16_t> dos_read(Machine& pc, std::uint16_t handle, FarPointer buffer,
                                      std::uint16_t count) {
  Registers r = call(pc, 0x3F, {.bx = handle, .cx = count, .dx = buffer.offset, .ds = buffer.segment});
  if (r.carry) return std::nullopt;
  return r.ax;
}

void dos_close(Machine& pc, std::uint16_t handle) { call(pc, 0x3E, {.bx = handle}); }

std::optional<std::uint16_t> dos_allocate(Machine& pc, std::uint16_t paragraphs) {
  Registers r = call(pc, 0x48, {.bx = paragraphs});
  if (r.carry) return std::nullopt;
  return r.ax;
}

void dos_free(Machine& pc, std::uint16_t segment) { call(pc, 0x49, {.es = segment}); }

void dos_resize(Machine& pc, std::uint16_t segment, std::uint16_t paragraphs) {
  call(pc, 0x4A, {.bx = paragraphs, .es = segment});
}

void dos_terminate(Machine& pc, std::uint8_t status) { call(pc, 0x4C, {.ax = status}); }

}  // namespace dravel
