/*
 * Plays a module through each kind of output and checks the traffic on the emulated PC's ports,
 * the timer's rate and interrupt vector, and what is put back at the end. Playback loads a module
 * and selects a device; start_playback() then installs the timer handler, and interrupts() lets
 * emulated time pass so that it runs. The bytes sent are compared with mixed_samples(), which
 * mixes the same module on a second machine without a running handler. The parallel port and
 * speaker send the previous interrupt's sample, the Sound Blaster the current one.
 */
#include "player/output_devices.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "module_builder.hpp"
#include "player_rig.hpp"

namespace dravel {
namespace {

using testing::ModuleBuilder;
using testing::PlayerRig;

// A looped ramp on channel 0, so every output sample differs from the one before.
ModuleBuilder ramp_module() {
  ModuleBuilder m;
  for (int i = 0; i < 256; ++i) m.samples[0].data.push_back(std::int8_t(i));
  // 128 words are all 256 bytes, so the loop covers the whole ramp.
  m.samples[0].loop_length_words = 128;
  m.cell(0, 0, 0) = {428, 1, 0, 0};
  return m;
}

// Keeps the order of the writes. Tracing must be switched on before the part that is to be seen.
std::vector<std::uint8_t> writes_to(const Machine& pc, std::uint16_t port) {
  std::vector<std::uint8_t> values;
  for (const PortAccess& a : pc.trace())
    if (a.write && a.port == port) values.push_back(a.value);
  return values;
}

// The BIOS's count of its 18.2 Hz ticks.
std::uint32_t time_of_day(Machine& pc) {
  // The count is 32 bits wide with its low word first: words 5 and 1 make 65541.
  return pc.read16(bda_tick_count.segment, bda_tick_count.offset) |
         std::uint32_t{pc.read16(bda_tick_count.segment, std::uint16_t(bda_tick_count.offset + 2))} << 16;
}

std::size_t reads_of(const Machine& pc, std::uint16_t port) {
  std::size_t n = 0;
  for (const PortAccess& a : pc.trace()) n += !a.write && a.port == port;
  return n;
}

// Mixes `n` samples the way the handlers do, on a second machine: what the
// device should receive.
std::vector<std::uint8_t> mixed_samples(const ModuleBuilder& module, std::uint8_t rate_khz, int n) {
  PlayerRig rig;
  EXPECT_EQ(rig.load(module.bytes(), rate_khz), 0);
  // Any device that needs no detection would do, as nothing sent from this machine is looked at.
  rig.player->OutputDevice = 0x378;
  EXPECT_TRUE(start_playback(*rig.pc, *rig.player));
  // With interrupts on, the installed handler could mix samples of its own between these calls,
  // and they would be missing from the list.
  rig.pc->cli();
  std::vector<std::uint8_t> samples;
  for (int i = 0; i < n; ++i) {
    mix_sample(*rig.pc, *rig.player);
    samples.push_back(rig.player->output_sample);
  }
  return samples;
}

// `rig` must stay declared before `p`, which refers to the player inside it. The constructor uses
// EXPECT because gtest's ASSERT macros cannot return from a constructor.
struct Playback {
  PlayerRig rig;
  PlayerData& p;
  explicit Playback(std::uint16_t device, std::uint8_t rate_khz, MachineConfig config = {})
      : rig(config), p(*rig.player) {
    EXPECT_EQ(rig.load(ramp_module().bytes(), rate_khz), 0);
    p.OutputDevice = device;
  }
  // Call it after start_playback(), which sets the period. The extra half period ends the wait
  // midway between two interrupts, so a small shift in time does not change how many have run.
  void interrupts(int n) {
    const Ticks period = rig.pc->pit.channel0_period();
    rig.pc->advance_to(rig.pc->now() + n * period + period / 2);
  }
};

TEST(OutputDevices, TimerDivisorFollowsTheRateAndStopGivesTheBiosRateBack) {
  struct Case {
    std::uint8_t rate_khz;
    std::uint16_t divisor;
  } cases[] = {{7, 170}, {8, 149}, {10, 119}, {14, 85}, {16, 74}, {20, 59}, {25, 47}};
  for (const Case& c : cases) {
    Playback play(0x378, c.rate_khz);
    play.rig.pc->set_tracing(true);
    ASSERT_TRUE(start_playback(*play.rig.pc, play.p));
    // 0x36 announces a low and then a high byte for channel 0, so the order of the two writes to
    // 0x40 matters.
    EXPECT_EQ(writes_to(*play.rig.pc, 0x43), std::vector<std::uint8_t>{0x36});
    EXPECT_EQ(writes_to(*play.rig.pc, 0x40),
              (std::vector<std::uint8_t>{std::uint8_t(c.divisor), std::uint8_t(c.divisor >> 8)}));
    EXPECT_EQ(play.p.row_length, c.rate_khz * 120);
    EXPECT_EQ(play.p.tick_length, c.rate_khz * 20);
    stop_playback(*play.rig.pc, play.p);
    EXPECT_EQ(play.rig.pc->pit.channel0_divisor(), 65536u);
  }
}

TEST(OutputDevices, TimerVectorIsSwitchedAndGivenBack) {
  struct Case {
    std::uint16_t device;
    FarPointer PlayerData::*handler;
  } cases[] = {{0x378, &PlayerData::lpt_handler}, {1, &PlayerData::blaster_handler}, {2, &PlayerData::speaker_handler}};
  for (const Case& c : cases) {
    Playback play(c.device, c.device == 2 ? 7 : 10);
    Machine& pc = *play.rig.pc;
    // Interrupt 8 has its vector at 0:0x20, offset first and segment second, while FarPointer
    // takes the segment first.
    const FarPointer bios{pc.read16(0, 0x22), pc.read16(0, 0x20)};
    ASSERT_TRUE(start_playback(pc, play.p));
    EXPECT_EQ((FarPointer{pc.read16(0, 0x22), pc.read16(0, 0x20)}), play.p.*c.handler);
    EXPECT_EQ(play.p.saved_timer_vector, bios);
    // The handler does not pass the interrupt on: the BIOS's time of day stands
    // still while the show plays, and goes on once the vector is given back.
    const std::uint32_t ticks = time_of_day(pc);
    play.interrupts(c.device == 2 ? 7000 : 10000);  // one second
    EXPECT_EQ(time_of_day(pc), ticks) << c.device;
    stop_playback(pc, play.p);
    EXPECT_EQ((FarPointer{pc.read16(0, 0x22), pc.read16(0, 0x20)}), bios);
    pc.advance_to(pc.now() + ticks_per_second);
    EXPECT_GE(time_of_day(pc), ticks + 18) << c.device;
  }
}

TEST(OutputDevices, ParallelPortGetsThePreviousInterruptsSample) {
  Playback play(0x278, 10);  // LPT2's port
  Machine& pc = *play.rig.pc;
  pc.set_tracing(true);
  ASSERT_TRUE(start_playback(pc, play.p));
  play.interrupts(50);
  const std::vector<std::uint8_t> sent = writes_to(pc, 0x278);
  // Each interrupt sends first and mixes afterwards. Fifty interrupts therefore send the initial
  // 0x80 and 49 mixed samples, and the fiftieth mix is still waiting.
  const std::vector<std::uint8_t> mixed = mixed_samples(ramp_module(), 10, 49);
  ASSERT_EQ(sent.size(), 50u);
  EXPECT_EQ(sent[0], 0x80);
  EXPECT_EQ(std::vector<std::uint8_t>(sent.begin() + 1, sent.end()), mixed);
  EXPECT_EQ(pc.lpt2.read(), mixed.back());
}

TEST(OutputDevices, SoundBlasterFoundAtTheThirdBase) {
  Playback play(1, 10, MachineConfig{.sound_blaster_base = 0x240});
  Machine& pc = *play.rig.pc;
  pc.set_tracing(true);
  ASSERT_TRUE(start_playback(pc, play.p));
  // A base without a card is given up after 65536 reads of its data port, 0xA above the base. Then
  // the next base is tried, 0x10 higher.
  EXPECT_EQ(reads_of(pc, 0x22A), 65536u);
  EXPECT_EQ(reads_of(pc, 0x23A), 65536u);
  // Detection replaces the 1 that selected the Sound Blaster with the port for commands: 0x240 +
  // 0xC.
  EXPECT_EQ(play.p.OutputDevice, 0x24C);
  EXPECT_EQ(play.p.use_sound_blaster, 1);
  EXPECT_EQ(writes_to(pc, 0x24C), std::vector<std::uint8_t>{0xD1}) << "speaker on, before any interrupt";
  EXPECT_TRUE(pc.sound_blaster.speaker_on());

  // Starts the trace afresh, so the 0xD1 from the start is not among the 60 bytes below.
  pc.set_tracing(true);
  play.interrupts(30);
  const std::vector<std::uint8_t> sent = writes_to(pc, 0x24C);
  const std::vector<std::uint8_t> mixed = mixed_samples(ramp_module(), 10, 30);
  ASSERT_EQ(sent.size(), 60u);
  for (std::size_t i = 0; i < 30; ++i) {
    // 0x10 is the DSP command for direct output. It goes before every sample, which makes two
    // bytes per interrupt.
    EXPECT_EQ(sent[2 * i], 0x10) << i;
    EXPECT_EQ(sent[2 * i + 1], mixed[i]) << "this interrupt's own sample " << i;
  }
  EXPECT_EQ(pc.sound_blaster.dac(), mixed.back());
}

// The DSP is busy for a while after each byte; one sent then would be lost, so
// every byte, from the detection's 0xD1 on, follows a read that saw bit 7 clear.
TEST(OutputDevices, SoundBlasterGetsEachByteOnlyWhenTheDspIsReady) {
  // 25 kHz is the fastest rate tested here and leaves the least time between interrupts.
  Playback play(1, 25);
  Machine& pc = *play.rig.pc;
  pc.set_tracing(true);
  ASSERT_TRUE(start_playback(pc, play.p));
  play.interrupts(100);
  std::optional<PortAccess> last;
  Ticks last_write = 0;
  int writes = 0;
  for (const PortAccess& a : pc.trace()) {
    // Reads of this port give the DSP's status and writes send it a byte, so one port shows both
    // the polls and the data.
    if (a.port != 0x22C) continue;
    if (a.write) {
      ASSERT_TRUE(last && !last->write && (last->value & 0x80) == 0) << "byte " << writes << " sent unpolled";
      EXPECT_GE(a.time, last_write + SoundBlaster::busy_ticks) << "byte " << writes << " sent while busy";
      last_write = a.time;
      ++writes;
    }
    // Writes are remembered too. Two in a row without a read between them fail the check above.
    last = a;
  }
  EXPECT_EQ(writes, 1 + 2 * 100);
}

TEST(OutputDevices, NoSoundBlasterLeavesEverythingAsItWas) {
  Playback play(1, 10, MachineConfig{.sound_blaster_base = 0});
  Machine& pc = *play.rig.pc;
  const FarPointer bios{pc.read16(0, 0x22), pc.read16(0, 0x20)};
  pc.set_tracing(true);
  EXPECT_FALSE(start_playback(pc, play.p));
  // Detection has to come before the vector and the timer are touched, or a failed start would
  // leave them changed.
  EXPECT_EQ((FarPointer{pc.read16(0, 0x22), pc.read16(0, 0x20)}), bios);
  EXPECT_TRUE(writes_to(pc, 0x43).empty());
  EXPECT_EQ(play.p.use_sound_blaster, 0);
  for (std::uint16_t port : {0x22A, 0x23A, 0x24A, 0x25A}) EXPECT_EQ(reads_of(pc, port), 65536u);
  // DOS prints a string up to its '$', so the dollar sign is part of the data.
  EXPECT_EQ(std::string(play.p.no_blaster_message.data()), "No SoundBlaster Detected !!!!!\r\n$");
}

TEST(OutputDevices, SpeakerGetsSamplePlusOneAsItsCount) {
  Playback play(2, 7);
  Machine& pc = *play.rig.pc;
  pc.out8(0x61, 0x0C);
  play.p.output_sample = 0xFF;  // as if the last mix gave 0xFF
  ASSERT_TRUE(start_playback(pc, play.p));
  EXPECT_EQ(pc.in8(0x61) & 0x0F, 0x0F) << "gate and speaker on, the rest kept";
  pc.set_tracing(true);
  play.interrupts(3);
  const std::vector<std::uint8_t> mixed = mixed_samples(ramp_module(), 7, 2);
  EXPECT_EQ(writes_to(pc, 0x43), (std::vector<std::uint8_t>{0xB0, 0xB0, 0xB0}));
  // The first count comes from the 0xFF set above: adding 1 wraps it to 0x00 in the byte sent, and
  // the high byte stays 0. The third interrupt's own mix is not sent yet.
  EXPECT_EQ(writes_to(pc, 0x42), (std::vector<std::uint8_t>{0x00, 0x00, std::uint8_t(mixed[0] + 1), 0x00,
                                                            std::uint8_t(mixed[1] + 1), 0x00}));
  for (std::uint8_t v : writes_to(pc, 0x61)) EXPECT_EQ(v & 0x0F, 0x0F);

  stop_playback(pc, play.p);
  // Stopping clears the two low bits, gate and speaker, and leaves the 0x0C that was there before.
  EXPECT_EQ(pc.in8(0x61) & 0x0F, 0x0C);
}

TEST(OutputDevices, SilenceOnTheSpeakerIsCount0x81) {
  ModuleBuilder silent;
  PlayerRig rig;
  ASSERT_EQ(rig.load(silent.bytes(), 7), 0);
  rig.player->OutputDevice = 2;
  rig.pc->set_tracing(true);
  ASSERT_TRUE(start_playback(*rig.pc, *rig.player));
  rig.pc->advance_to(rig.pc->now() + 3 * rig.pc->pit.channel0_period());
  const std::vector<std::uint8_t> counts = writes_to(*rig.pc, 0x42);
  // Exactly three periods may end just before the third interrupt, so two counts of two bytes are
  // enough.
  ASSERT_GE(counts.size(), 4u);
  for (std::size_t i = 0; i < counts.size(); i += 2) {
    EXPECT_EQ(counts[i], 0x81);
    EXPECT_EQ(counts[i + 1], 0x00);
  }
}

}  // namespace
}  // namespace dravel
