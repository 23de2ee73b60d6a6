#include "platform/dos_calls.hpp"

#include "platform/bus.hpp"

namespace dravel {

namespace {

Registers call(Bus& pc, std::uint8_t function, Registers r = {}) {
  r.set_ah(function);
  pc.int21(r);
  return r;
}

}  // namespace

void dos_print(Bus& pc, FarPointer text) { call(pc, 0x09, {.dx = text.offset, .ds = text.segment}); }

std::optional<std::uint16_t> dos_open_for_reading(Bus& pc, FarPointer name) {
  Registers r = call(pc, 0x3D, {.ax = 0x00, .dx = name.offset, .ds = name.segment});
  if (r.carry) return std::nullopt;
  return r.ax;
}

std::optional<std::uint16_t> dos_read(Bus& pc, std::uint16_t handle, FarPointer buffer, std::uint16_t count) {
  Registers r = call(pc, 0x3F, {.bx = handle, .cx = count, .dx = buffer.offset, .ds = buffer.segment});
  if (r.carry) return std::nullopt;
  return r.ax;
}

void dos_seek(Bus& pc, std::uint16_t handle, std::uint32_t position) {
  call(pc, 0x42, {.ax = 0x00, .bx = handle, .cx = std::uint16_t(position >> 16), .dx = std::uint16_t(position)});
}

void dos_close(Bus& pc, std::uint16_t handle) { call(pc, 0x3E, {.bx = handle}); }

std::optional<std::uint16_t> dos_allocate(Bus& pc, std::uint16_t paragraphs) {
  Registers r = call(pc, 0x48, {.bx = paragraphs});
  if (r.carry) return std::nullopt;
  return r.ax;
}

void dos_free(Bus& pc, std::uint16_t segment) { call(pc, 0x49, {.es = segment}); }

void dos_resize(Bus& pc, std::uint16_t segment, std::uint16_t paragraphs) {
  call(pc, 0x4A, {.bx = paragraphs, .es = segment});
}

void dos_terminate(Bus& pc, std::uint8_t status) { call(pc, 0x4C, {.ax = status}); }

}  // namespace dravel
