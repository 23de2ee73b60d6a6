/*
 * Checks how the interrupt controller picks, acknowledges and ends requests. pic_with brings a
 * controller into a given state through its own calls, and the tests then ask what is deliverable
 * or move a line on from there. In the bytes bit n stands for IRQ n, and a lower number has
 * priority.
 */
#include "platform/pic.hpp"

#include <gtest/gtest.h>

namespace dravel {
namespace {

// A controller with the lines of `in_service` taken and those of `requests`
// waiting behind `mask`.
Pic pic_with(std::uint8_t in_service, std::uint8_t requests, std::uint8_t mask) {
  Pic pic;
  // The lines in service are settled before the waiting requests are raised, because acknowledge
  // takes a request away. This order lets one line be in service and waiting at once, as in the
  // case 0x01, 0x01.
  for (int irq = 0; irq < 8; ++irq) {
    if (in_service & (1u << irq)) {
      pic.raise(irq);
      pic.acknowledge(irq);
    }
  }
  for (int irq = 0; irq < 8; ++irq)
    if (requests & (1u << irq)) pic.raise(irq);
  pic.write(0x21, mask);
  return pic;
}

TEST(Pic, DeliversTheHighestPriorityRequestThatNothingInServiceBlocks) {
  struct Case {
    std::uint8_t in_service, requests, mask;
    // The IRQ number, or -1 if none can be delivered.
    int deliverable;
    const char* why;
  } cases[] = {
      {0x00, 0x00, 0x00, -1, "nothing waits"},
      {0x00, 0x03, 0x00, 0, "IRQ 0 before IRQ 1"},
      {0x00, 0x0C, 0x00, 2, "the lower number first"},
      {0x00, 0x03, 0x01, 1, "a masked line is passed over"},
      {0x00, 0x02, 0x02, -1, "masked"},
      {0x01, 0x01, 0x00, -1, "a line in service blocks itself"},
      {0x01, 0x02, 0x00, -1, "and every line of lower priority"},
      {0x02, 0x06, 0x00, -1, "IRQ 1 in service holds IRQ 1 and IRQ 2"},
      {0x02, 0x01, 0x00, 0, "a line of higher priority still gets through"},
      {0x04, 0x0A, 0x00, 1, "IRQ 1 over IRQ 2 in service, IRQ 3 held"},
  };
  for (const Case& c : cases) {
    const Pic pic = pic_with(c.in_service, c.requests, c.mask);
    EXPECT_EQ(pic.deliverable(), c.deliverable) << c.why;
  }
}

TEST(Pic, AcknowledgeTakesTheRequestIntoService) {
  Pic pic = pic_with(0x00, 0x03, 0x00);
  pic.acknowledge(0);
  EXPECT_EQ(pic.requests(), 0x02);
  EXPECT_EQ(pic.in_service(), 0x01);
  EXPECT_EQ(pic.read(0x20), 0x02) << "port 0x20 reads the requests";
}

TEST(Pic, EndOfInterruptClearsTheHighestPriorityLineInService) {
  Pic pic = pic_with(0x06, 0x00, 0x00);
  // 0x20 written to port 0x20 ends an interrupt without naming its line, so the controller picks:
  // 0x06 becomes 0x04, then 0.
  pic.write(0x20, 0x20);
  EXPECT_EQ(pic.in_service(), 0x04) << "IRQ 1 ends first";
  pic.write(0x20, 0x20);
  EXPECT_EQ(pic.in_service(), 0x00);
  pic.write(0x20, 0x20);
  EXPECT_EQ(pic.in_service(), 0x00) << "nothing in service: no effect";
}

}  // namespace
}  // namespace dravel
