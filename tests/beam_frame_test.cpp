#include "host/inspection/beam_frame.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/inspection/beam_picture.hpp"
#include "host/inspection/beam_watch.hpp"
#include "make_machine.hpp"
#include "test_host.hpp"

namespace dravel {
namespace {

using testing::TestHost;

constexpr std::uint16_t divisor_25khz = 47;
constexpr std::uint16_t dsp_write_port = 0x22C;
constexpr Ticks line = ticks_per_line;

// A PC whose timer interrupt, at 25 kHz, sends the Sound Blaster a sample as the
// player does (a wait for the DSP before each of its two bytes) and ends with the
// end of interrupt, while the foreground runs `frames` frames of a scene's loop:
// a palette entry written, the start address set, then the retrace waited for.
struct Scene {
  TestHost host;
  std::unique_ptr<Machine> pc = testing::make_machine(host);
  std::vector<Ticks> foreground_writes;

  explicit Scene(bool shortcuts) {
    Machine& m = *pc;
    m.set_shortcuts(shortcuts);
    const FarPointer timer = m.add_routine([&m] {
      m.poll(dsp_write_port, 0x80, 0, 1000);
      m.out8(dsp_write_port, 0x10);
      m.poll(dsp_write_port, 0x80, 0, 1000);
      m.out8(dsp_write_port, 0x80);
      m.out8(0x20, 0x20);
    });
    m.cli();
    m.write16(0, 0x20, timer.offset);
    m.write16(0, 0x22, timer.segment);
    m.out8(0x43, 0x36);
    m.out8(0x40, divisor_25khz & 0xFF);
    m.out8(0x40, divisor_25khz >> 8);
    m.sti();
  }

  void run_frames(int frames) {
    Machine& m = *pc;
    for (int i = 0; i < frames; ++i) {
      m.out8(0x3C8, 7);
      foreground_writes.push_back(m.now());
      m.out16(0x3D4, 0x120C);
      m.poll(0x3DA, 0x08, 0x08);
      m.poll(0x3DA, 0x08, 0x00);
    }
  }
};

BeamFrame decoded(Scene& scene, std::uint64_t frame) {
  return beam_frame(scene.pc->beam(), frame, scene.pc->now(), scene.pc->config());
}

TEST(BeamFrame, AccessesInterruptsAndWaitsLandWhereTheBeamWas) {
  Scene scene(true);
  scene.pc->set_beam_mode(Machine::BeamMode::recording);
  scene.run_frames(3);
  const BeamFrame f = decoded(scene, 1);
  ASSERT_TRUE(f.complete);
  EXPECT_EQ(f.frame, 1u);

  // Each interrupt where the timer's period puts it, the handler's accesses after it.
  ASSERT_GE(f.interrupts.size(), 362u);
  ASSERT_LE(f.interrupts.size(), 363u);
  const Ticks period = divisor_25khz * ticks_per_pit_clock;
  for (std::size_t i = 1; i < f.interrupts.size(); ++i) {
    EXPECT_GE(f.interrupts[i].at - f.interrupts[i - 1].at, period - port_access_ticks);
    EXPECT_LE(f.interrupts[i].at - f.interrupts[i - 1].at, period + 6 * port_access_ticks);
  }

  // The foreground's three writes of frame 1, just after the retrace wait of frame
  // 1 ended (line 415, where the retrace ends), each placed by its own tick.
  std::vector<BeamFrame::Access> foreground;
  for (const BeamFrame::Access& a : f.accesses)
    if (!a.in_interrupt) foreground.push_back(a);
  ASSERT_EQ(foreground.size(), 3u);
  EXPECT_EQ(foreground[0].port, 0x3C8);
  EXPECT_EQ(foreground[0].device, PortDevice::vga_dac);
  EXPECT_EQ(foreground[1].port, 0x3D4);
  EXPECT_EQ(foreground[1].value, 0x0C);
  EXPECT_EQ(foreground[2].port, 0x3D5);
  EXPECT_EQ(foreground[2].value, 0x12);
  EXPECT_EQ(foreground[1].at, foreground[2].at);  // one 16-bit write
  const Ticks dac_write = scene.foreground_writes[2] - ticks_per_frame;
  EXPECT_EQ(foreground[0].at, dac_write);
  EXPECT_EQ(beam_place(foreground[0].at).line, 415);

  // Every access of the handlers in one, the DSP's status reads in their waits only.
  for (const BeamFrame::Access& a : f.accesses) {
    EXPECT_TRUE(a.write);
    EXPECT_EQ(a.in_interrupt, a.port != 0x3C8 && a.port != 0x3D4 && a.port != 0x3D5);
  }

  // The foreground's waits: the retrace wait begun in frame 0 ends at line 412 at the
  // read that sees the retrace; the wait for its end at line 415; the next retrace
  // wait begins after the writes and goes on into frame 2.
  std::vector<BeamFrame::Wait> waits;
  for (const BeamFrame::Wait& w : f.waits)
    if (!w.in_interrupt) waits.push_back(w);
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_TRUE(waits[0].began_before);
  EXPECT_EQ(waits[0].from, 0u);
  EXPECT_EQ(beam_place(waits[0].to).line, 412);
  EXPECT_EQ(waits[1].want, 0x00);
  EXPECT_EQ(beam_place(waits[1].to).line, 415);
  EXPECT_GT(waits[2].from, foreground[2].at);
  EXPECT_TRUE(waits[2].ends_after);
  EXPECT_EQ(waits[2].to, ticks_per_frame - 1);
  for (const BeamFrame::Wait& w : waits) {
    EXPECT_EQ(w.port, 0x3DA);
    EXPECT_TRUE(w.ended);
    EXPECT_GT(w.reads, 1u);
  }
  // Two waits for the DSP in each handler.
  EXPECT_GE(f.waits.size() - waits.size(), 2 * f.interrupts.size() - 2);
}

// The span and the count of a wait are the wait's, not the machine's way through
// it: a run that makes every read gives the same frames, byte for byte.
TEST(BeamFrame, AFrameIsTheSameWithAndWithoutTheShortcuts) {
  std::vector<std::string> frames[2];
  for (const bool shortcuts : {true, false}) {
    Scene scene(shortcuts);
    scene.pc->set_beam_mode(Machine::BeamMode::recording);
    scene.run_frames(4);
    for (std::uint64_t f = 0; f < 3; ++f) frames[shortcuts].push_back(beam_json(decoded(scene, f)));
  }
  for (std::size_t f = 0; f < 3; ++f) EXPECT_EQ(frames[true][f], frames[false][f]) << "frame " << f;
}

// A recording switched on at a retrace, inside the retrace wait it has not seen
// begin, is whole from the foreground's next wait: the frames after it are as a
// recording from power-on gives them.
TEST(BeamFrame, ARecordingStartedInsideAWaitGivesTheNextFramesWhole) {
  std::vector<std::string> frames[2];
  for (const bool from_power_on : {true, false}) {
    Scene scene(true);
    if (from_power_on) scene.pc->set_beam_mode(Machine::BeamMode::recording);
    scene.host.on_retrace = [&](std::uint64_t frame, Machine& pc) {
      if (frame == 1 && !pc.beam_recording()) pc.set_beam_mode(Machine::BeamMode::recording);
    };
    scene.run_frames(5);
    for (std::uint64_t f = 2; f < 4; ++f) {
      const BeamFrame frame = decoded(scene, f);
      EXPECT_TRUE(frame.complete);
      frames[from_power_on].push_back(beam_json(frame));
    }
    if (!from_power_on) {
      const BeamFrame first = decoded(scene, 1);
      EXPECT_FALSE(first.complete);
      EXPECT_EQ(beam_place(first.recorded_from).line, 412);  // the wait for the retrace's end
      EXPECT_LT(first.recorded_from, scene.foreground_writes[2] - ticks_per_frame);
    }
  }
  EXPECT_EQ(frames[true], frames[false]);
}

TEST(BeamFrame, TheFrameInProgressGoesAsFarAsTheBeamAndItsWaitGoesOn) {
  Scene scene(true);
  scene.pc->set_beam_mode(Machine::BeamMode::recording);
  scene.run_frames(2);
  scene.pc->out8(0x3C8, 1);
  scene.pc->advance_to(2 * ticks_per_frame + 200 * line);
  const BeamFrame f = decoded(scene, 2);
  EXPECT_FALSE(f.complete);
  EXPECT_EQ(f.recorded_to, 200 * line);
  EXPECT_EQ(f.interrupts.empty(), false);
  for (const BeamFrame::Access& a : f.accesses) EXPECT_LT(a.at, 200 * line);
  const std::string json = beam_json(f);
  EXPECT_NE(json.find("\"complete\":false"), std::string::npos);
  EXPECT_NE(json.find("\"recorded\":{\"from\":{\"line\":0,\"dot\":0,\"us\":0.000},\"to\":{\"line\":199,\"dot\":799,"),
            std::string::npos)
      << json.substr(0, 400);
}

// The watch records only for what is wanted: a frame to export from the retrace
// before it (the waits followed from power-on) until the wait at its end has
// ended, the frame handed over once.
TEST(BeamWatch, RecordsOnlyForTheFramesWantedAndHandsEachOverOnce) {
  Scene scene(true);
  BeamWatch watch;
  watch.want_frames({3});
  std::vector<bool> recording_at_retrace;
  std::vector<BeamFrame> exported;
  scene.host.on_retrace = [&](std::uint64_t, Machine& pc) {
    watch.update(pc);
    recording_at_retrace.push_back(pc.beam_recording());
    for (BeamFrame& f : watch.take_exports()) exported.push_back(std::move(f));
  };
  watch.update(*scene.pc);
  EXPECT_EQ(scene.pc->beam_mode(), Machine::BeamMode::waits);
  scene.run_frames(7);
  EXPECT_EQ(recording_at_retrace, (std::vector<bool>{false, false, true, true, true, false, false}));
  EXPECT_EQ(scene.pc->beam_mode(), Machine::BeamMode::off);
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].frame, 3u);
  EXPECT_TRUE(exported[0].complete);

  // The same frame as a recording of the whole run gives it.
  Scene whole(true);
  whole.pc->set_beam_mode(Machine::BeamMode::recording);
  whole.run_frames(5);
  EXPECT_EQ(beam_json(exported[0]), beam_json(decoded(whole, 3)));
}

TEST(BeamWatch, APanelKeepsTheLastFramesAndEndsTheirWaits) {
  Scene scene(true);
  BeamWatch watch;
  watch.set_live(true);
  scene.host.on_retrace = [&](std::uint64_t, Machine& pc) { watch.update(pc); };
  watch.update(*scene.pc);
  scene.run_frames(BeamWatch::kept_frames + 4);
  const auto& kept = watch.kept();
  ASSERT_EQ(kept.size(), BeamWatch::kept_frames);
  EXPECT_EQ(kept.back().frame, BeamWatch::kept_frames + 2);
  // The newest's last wait goes on at the retrace after it; the others are whole.
  EXPECT_FALSE(kept.back().complete);
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) EXPECT_TRUE(kept[i].complete) << "frame " << kept[i].frame;
  EXPECT_EQ(watch.current(*scene.pc).frame, BeamWatch::kept_frames + 3);
}

TEST(BeamPicture, MarksAreWhereTheBeamWasAndNameTheirAccess) {
  Scene scene(true);
  scene.pc->set_beam_mode(Machine::BeamMode::recording);
  scene.run_frames(3);
  const BeamFrame f = decoded(scene, 1);
  std::vector<std::uint32_t> picture(std::size_t(beam_picture_width) * beam_picture_height);
  draw_beam_picture(f, BeamFilter{}, picture.data());

  std::size_t dac = 0;
  while (f.accesses[dac].port != 0x3C8) ++dac;
  const BeamPlace place = beam_place(f.accesses[dac].at);
  const int x = place.dot / beam_dots_per_pixel, y = place.line;
  EXPECT_EQ(picture[std::size_t(y) * beam_picture_width + x], beam_device_colour(PortDevice::vga_dac));
  const BeamHit hit = beam_hit(f, BeamFilter{}, x + 1, y - 1);
  EXPECT_EQ(hit.kind, BeamHit::Kind::access);
  EXPECT_EQ(hit.index, dac);
  EXPECT_EQ(describe_access(f.accesses[dac]).substr(0, 43), "wrote 07h to 3C8h (VGA DAC), the foreground");

  // Hidden, the DAC's mark is neither drawn nor found.
  BeamFilter no_dac;
  no_dac.devices &= ~(1u << std::size_t(PortDevice::vga_dac));
  draw_beam_picture(f, no_dac, picture.data());
  EXPECT_NE(picture[std::size_t(y) * beam_picture_width + x], beam_device_colour(PortDevice::vga_dac));
  const BeamHit hidden = beam_hit(f, no_dac, x, y);
  EXPECT_FALSE(hidden.kind == BeamHit::Kind::access && hidden.index == dac);

  // The accesses around a time, in order, the hidden device left out.
  const std::vector<std::size_t> around = beam_accesses_around(f, no_dac, f.accesses[dac].at, 3);
  ASSERT_EQ(around.size(), 6u);
  for (std::size_t i = 1; i < around.size(); ++i) EXPECT_LT(around[i - 1], around[i]);
  for (std::size_t i : around) EXPECT_NE(f.accesses[i].device, PortDevice::vga_dac);
}

}  // namespace
}  // namespace dravel
