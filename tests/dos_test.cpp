#include "platform/dos.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "make_machine.hpp"
#include "platform/machine.hpp"
#include "temp_directory.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

namespace fs = std::filesystem;
using testing::TestHost;

struct DosFixture : ::testing::Test {
  // The data directory, in a directory of the test's own that holds a file outside it.
  testing::TempDirectory root;
  fs::path dir = root.path() / "data";
  TestHost host;
  std::unique_ptr<Machine> pc;
  static constexpr std::uint16_t buffer_segment = 0x2000;

  void SetUp() override {
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "DATA.BIN", std::ios::binary) << "0123456789";
    std::ofstream(dir / "sub" / "inner.bin") << "x";
    std::ofstream(dir.parent_path() / "outside.bin") << "x";
    pc = testing::make_machine(host, {.data_directory = dir});
  }

  Registers call(Registers r) {
    pc->int21(r);
    return r;
  }
  Registers open(const std::string& name) {
    for (std::size_t i = 0; i <= name.size(); ++i)
      pc->memory.write8({buffer_segment, std::uint16_t(i)}, i < name.size() ? std::uint8_t(name[i]) : 0);
    return call({.ax = 0x3D00, .dx = 0, .ds = buffer_segment});
  }
};

TEST_F(DosFixture, OpenRefusesAnythingOutsideTheDataDirectory) {
  struct Case {
    const char* name;
    std::uint16_t error;
  } cases[] = {
      {"../outside.bin", 2}, {"sub/inner.bin", 2}, {"sub\\inner.bin", 2}, {"C:DATA.BIN", 2}, {"..", 2}, {"", 2},
      {"missing.bin", 2},    {"sub", 5},
  };
  for (const Case& c : cases) {
    const Registers r = open(c.name);
    EXPECT_TRUE(r.carry) << c.name;
    EXPECT_EQ(r.ax, c.error) << c.name;
  }
  EXPECT_EQ(pc->dos.open_files(), 0u);
}

TEST_F(DosFixture, ReadCountsTheBytesActuallyReadAndSeekRewinds) {
  const Registers opened = open("data.bin");  // DOS names ignore case
  ASSERT_FALSE(opened.carry);
  const std::uint16_t handle = opened.ax;
  Registers r = call({.ax = 0x3F00, .bx = handle, .cx = 64, .dx = 0x10, .ds = buffer_segment});
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 10);
  EXPECT_EQ(pc->memory.read8({buffer_segment, 0x10}), '0');
  EXPECT_EQ(pc->memory.read8({buffer_segment, 0x19}), '9');
  EXPECT_EQ(call({.ax = 0x3F00, .bx = handle, .cx = 4, .ds = buffer_segment}).ax, 0) << "at the end";

  r = call({.ax = 0x4200, .bx = handle, .cx = 0, .dx = 0});
  EXPECT_FALSE(r.carry);
  r = call({.ax = 0x3F00, .bx = handle, .cx = 3, .dx = 0, .ds = buffer_segment});
  EXPECT_EQ(r.ax, 3);
  EXPECT_EQ(pc->memory.read8({buffer_segment, 0}), '0');

  EXPECT_FALSE(call({.ax = 0x3E00, .bx = handle}).carry);
  for (std::uint16_t function : {0x3E00, 0x3F00, 0x4200}) {
    r = call({.ax = function, .bx = handle, .cx = 1, .ds = buffer_segment});
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 6) << "invalid handle for function " << std::hex << function;
  }
}

TEST_F(DosFixture, ReadWrapsTheOffsetInItsSegmentAndTheAddressAt1MiB) {
  struct Case {
    std::uint16_t ds, dx;
  } cases[] = {{0xFFFF, 0x000C}, {buffer_segment, 0xFFFC}};  // the name is opened from buffer_segment:0
  for (const Case& c : cases) {
    const std::uint16_t handle = open("DATA.BIN").ax;
    ASSERT_EQ(call({.ax = 0x3F00, .bx = handle, .cx = 10, .dx = c.dx, .ds = c.ds}).ax, 10);
    for (std::uint16_t i = 0; i < 10; ++i)
      EXPECT_EQ(pc->memory.read8({c.ds, std::uint16_t(c.dx + i)}), '0' + i) << std::hex << c.ds << ":" << c.dx;
    call({.ax = 0x3E00, .bx = handle});
  }
  EXPECT_EQ(pc->memory.read8({buffer_segment, 2}), '6') << "past FFFF: offset 0 of the same segment";
  EXPECT_EQ(pc->memory.read8({0, 0}), '4') << "past FFFFF: address 0";
}

TEST_F(DosFixture, SeekCountsFromTheStartTheCurrentPositionOrTheEnd) {
  const std::uint16_t handle = open("DATA.BIN").ax;
  struct Case {
    std::uint8_t method;
    std::int32_t offset;
    std::uint32_t position;
  } cases[] = {{0, 7, 7}, {1, 2, 5}, {1, -3, 0}, {2, -1, 9}};
  for (const Case& c : cases) {
    call({.ax = 0x4200, .bx = handle, .cx = 0, .dx = 3});  // each case from position 3
    const auto offset = std::uint32_t(c.offset);
    const Registers r = call({.ax = std::uint16_t(0x4200 | c.method),
                              .bx = handle,
                              .cx = std::uint16_t(offset >> 16),
                              .dx = std::uint16_t(offset)});
    ASSERT_FALSE(r.carry) << int(c.method) << " " << c.offset;
    EXPECT_EQ(std::uint32_t(r.dx) << 16 | r.ax, c.position) << int(c.method) << " " << c.offset;
    call({.ax = 0x3F00, .bx = handle, .cx = 1, .dx = 0, .ds = buffer_segment});
    EXPECT_EQ(pc->memory.read8({buffer_segment, 0}), '0' + c.position) << "read from the new position";
  }
}

TEST_F(DosFixture, ArenaHasDosLikeFreeMemoryAndReportsTheLargestBlock) {
  // The program's block shrinks to 64 KiB; the rest is free for allocations.
  Registers r = call({.ax = 0x4A00, .bx = 0x1000, .es = pc->program_segment()});
  ASSERT_FALSE(r.carry);
  const std::uint32_t free_bytes = pc->dos.arena().largest_free() * 16u;
  EXPECT_GE(free_bytes, 560u * 1024);
  EXPECT_LE(free_bytes, 600u * 1024);

  r = call({.ax = 0x4800, .bx = 0xFFFF});
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 8);
  EXPECT_EQ(r.bx, pc->dos.arena().largest_free());

  const Registers a = call({.ax = 0x4800, .bx = 6000});
  const Registers b = call({.ax = 0x4800, .bx = 6000});
  ASSERT_FALSE(a.carry);
  ASSERT_FALSE(b.carry);
  EXPECT_EQ(b.ax, a.ax + 6001) << "each block sits behind its own control paragraph";
  EXPECT_FALSE(call({.ax = 0x4900, .es = a.ax}).carry);
  r = call({.ax = 0x4900, .es = a.ax});
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 9) << "freeing twice is an invalid block";
  EXPECT_EQ(call({.ax = 0x4800, .bx = 100}).ax, a.ax) << "first fit reuses the freed block";
}

TEST_F(DosFixture, SmallerMachineFailsLargeAllocations) {
  const auto small = testing::make_machine(host, {.data_directory = dir, .memory_kib = 192});
  Registers r{.ax = 0x4A00, .bx = 0x1000, .es = small->program_segment()};
  small->int21(r);
  r = {.ax = 0x4800, .bx = 6000};
  small->int21(r);
  ASSERT_FALSE(r.carry);
  r = {.ax = 0x4800, .bx = 6000};
  small->int21(r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 8);
}

TEST_F(DosFixture, TerminateEndsTheRunWithItsCode) {
  try {
    call({.ax = 0x4C07});
    FAIL();
  } catch (const ProgramTerminated& t) {
    EXPECT_EQ(t.status, 7);
  }
}

}  // namespace
}  // namespace dravel
