// Scan-out and display-memory write rates of the VGA.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/machine.hpp"
#include "platform/vga.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

void write_register(Vga& vga, std::uint16_t index_port, std::uint8_t index, std::uint8_t value) {
  vga.write_port(index_port, index, 0);
  vga.write_port(std::uint16_t(index_port + 1), value, 0);
}

// Mode 0x13 turned unchained, with the scene-2 split: a band at 16,001 over
// memory from 0 below line compare 64.
void make_planar_split(Vga& vga) {
  write_register(vga, 0x3D4, 0x11, 0x00);
  write_register(vga, 0x3C4, 0x04, 0x06);
  write_register(vga, 0x3D4, 0x14, 0x00);
  write_register(vga, 0x3D4, 0x17, 0xE3);
  write_register(vga, 0x3D4, 0x18, 64);
  write_register(vga, 0x3D4, 0x07, vga.crtc(0x07) & ~0x10);
  write_register(vga, 0x3D4, 0x09, vga.crtc(0x09) & ~0x40);
  write_register(vga, 0x3D4, 0x0C, 16001 >> 8);
  write_register(vga, 0x3D4, 0x0D, 16001 & 0xFF);
  vga.start_retrace(nullptr);  // latch the start address
}

std::unique_ptr<Vga> mode_13_with_content() {
  auto vga = std::make_unique<Vga>();
  vga->reset();
  vga->set_mode(0x13);
  for (unsigned a = 0; a < 0x10000; ++a) vga->write_window(std::uint16_t(a), std::uint8_t(a * 13 + a / 320));
  return vga;
}

void compose_frames(benchmark::State& state, bool planar) {
  auto vga = mode_13_with_content();
  if (planar) make_planar_split(*vga);
  auto frame = std::make_unique<Frame>();
  for (auto _ : state) {
    vga->start_retrace(frame.get());
    benchmark::DoNotOptimize(frame->pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("frames");
}

void BM_ComposeMode13(benchmark::State& state) { compose_frames(state, false); }
void BM_ComposePlanarSplit(benchmark::State& state) { compose_frames(state, true); }

// Window writes as the drawing code makes them, 64 KiB per iteration.
void window_writes(benchmark::State& state, bool chained, std::uint8_t map_mask) {
  auto vga = mode_13_with_content();
  if (!chained) make_planar_split(*vga);
  write_register(*vga, 0x3C4, 0x02, map_mask);
  std::uint8_t value = 0;
  for (auto _ : state) {
    for (unsigned a = 0; a < 0x10000; ++a) vga->write_window(std::uint16_t(a), value);
    ++value;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 0x10000);
  state.SetLabel("writes");
}

void BM_WindowWriteChain4(benchmark::State& state) { window_writes(state, true, 0x0F); }
void BM_WindowWriteUnchainedAllPlanes(benchmark::State& state) { window_writes(state, false, 0x0F); }
void BM_WindowWriteUnchainedOnePlane(benchmark::State& state) { window_writes(state, false, 0x04); }

// The same through the machine's memory bus, with its virtual time and events.
void BM_MachineDisplayWrite(benchmark::State& state) {
  testing::TestHost host;
  auto pc = std::make_unique<Machine>(MachineConfig{}, host);
  Registers r;
  r.ax = 0x13;
  pc->int10(r);
  std::uint8_t value = 0;
  for (auto _ : state) {
    for (unsigned a = 0; a < 0x10000; ++a) pc->write8(0xA000, std::uint16_t(a), value);
    ++value;
  }
  state.SetItemsProcessed(state.iterations() * 0x10000);
  state.SetLabel("writes");
}

BENCHMARK(BM_ComposeMode13);
BENCHMARK(BM_ComposePlanarSplit);
BENCHMARK(BM_WindowWriteChain4);
BENCHMARK(BM_WindowWriteUnchainedAllPlanes);
BENCHMARK(BM_WindowWriteUnchainedOnePlane);
BENCHMARK(BM_MachineDisplayWrite);

}  // namespace
}  // namespace dravel
