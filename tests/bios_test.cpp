#include "platform/bios.hpp"

#include <gtest/gtest.h>

#include "platform/machine.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

using testing::TestHost;

std::uint8_t screen_char(Machine& pc, int row, int column) {
  return pc.memory.read8({text_screen_segment, std::uint16_t(2 * (row * 80 + column))});
}

struct BiosFixture : ::testing::Test {
  TestHost host;
  Machine pc{MachineConfig{.lpt1_port = 0x3BC, .lpt2_port = 0}, host};

  void print(const std::string& text) {
    for (char c : text) {
      Registers r{.ax = std::uint16_t(0x0E00 | std::uint8_t(c))};
      pc.int10(r);
    }
  }
  std::pair<int, int> cursor() {
    Registers r{.ax = 0x0300};
    pc.int10(r);
    return {r.dh(), r.dl()};
  }
};

TEST_F(BiosFixture, DataAreaHoldsThePrinterPorts) {
  EXPECT_EQ(pc.memory.read16(bda_lpt1), 0x3BC);
  EXPECT_EQ(pc.memory.read16(bda_lpt2), 0);
}

TEST_F(BiosFixture, TeletypeWrapsAtColumn80AndScrollsAtRow25) {
  print("AB\r\nC");
  EXPECT_EQ(screen_char(pc, 0, 0), 'A');
  EXPECT_EQ(screen_char(pc, 1, 0), 'C');
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_EQ(host.printed, "AB\r\nC");

  print(std::string(79, 'x') + "yz");  // 'y' lands on column 80 of row 1, wrapping
  EXPECT_EQ(screen_char(pc, 1, 79), 'x');
  EXPECT_EQ(screen_char(pc, 2, 0), 'y');
  EXPECT_EQ(cursor(), std::make_pair(2, 2));

  for (int i = 0; i < 23; ++i) print("\r\n");
  EXPECT_EQ(cursor(), std::make_pair(24, 0));
  EXPECT_EQ(screen_char(pc, 0, 0), 'C') << "the first row scrolled away";
  EXPECT_EQ(screen_char(pc, 24, 0), ' ');
}

TEST_F(BiosFixture, CursorSetAndModeThreeClearsTheScreen) {
  print("hello");
  Registers r{.ax = 0x0200, .bx = 0, .dx = 0x0C22};
  pc.int10(r);
  EXPECT_EQ(cursor(), std::make_pair(12, 34));
  r = {.ax = 0x0003};
  pc.int10(r);
  EXPECT_EQ(screen_char(pc, 0, 0), ' ');
  EXPECT_EQ(pc.memory.read8({text_screen_segment, 1}), 0x07);
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  EXPECT_EQ(host.modes.back(), 0x03);
}

TEST_F(BiosFixture, WaitForKeyReturnsTheCharacterCodeAndEndsWhenInputEnds) {
  host.keys.push_back({0x48, 0});  // up arrow: no character code
  host.type("3");
  Registers r{.ax = 0x0000};
  pc.int16(r);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(r.ah(), 0x48);
  r = {.ax = 0x0000};
  pc.int16(r);
  EXPECT_EQ(r.al(), '3');
  r = {.ax = 0x0000};
  try {
    pc.int16(r);
    FAIL() << "no key can come";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.cause, RunStopped::Cause::input_ended);
  }
}

}  // namespace
}  // namespace dravel
