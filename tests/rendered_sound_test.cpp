// A fixture module played through each sound device and recorded as a WAV file, as
// a listener would hear it: the tone's pitch and the rows' timing.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "module_fixture.hpp"
#include "platform/wav_file.hpp"

namespace dravel {
namespace {

using testing::ModuleFixture;
using testing::PlayerRig;

constexpr int square_bytes = 32;     // one period of the sample's square wave
constexpr std::uint16_t a2 = 254;    // note 22, table frequency 440
constexpr double pit_hz = 1'193'180;

// A2 on even rows, silenced by C00 on odd rows, at speed 6.
ModuleFixture tone_module() {
  ModuleFixture m;
  for (int i = 0; i < 1024; ++i) m.samples[0].data.push_back(i % square_bytes < square_bytes / 2 ? 64 : -64);
  m.samples[0].loop_start_words = 0;
  m.samples[0].loop_length_words = 512;
  for (int row = 0; row < 64; ++row)
    m.cell(0, row, 1) = row % 2 == 0 ? testing::FixtureCell{a2, 1, 0, 0} : testing::FixtureCell{0, 0, 0xC, 0};
  return m;
}

std::vector<std::int16_t> read_wav(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
  const auto u16 = [&](std::size_t i) { return std::uint32_t(bytes.at(i) | bytes.at(i + 1) << 8); };
  const auto u32 = [&](std::size_t i) { return u16(i) | u16(i + 2) << 16; };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1u);       // PCM
  EXPECT_EQ(u16(22), 1u);       // mono
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u16(34), 16u);
  EXPECT_EQ(u32(4), bytes.size() - 8);
  EXPECT_EQ(u32(40), bytes.size() - 44);
  std::vector<std::int16_t> pcm((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(u16(44 + 2 * i));
  return pcm;
}

// The first sample of each tone: where the local deviation (over 4 ms, so the
// speaker's offset does not count) rises past half its peak.
std::vector<std::size_t> onsets(const std::vector<double>& x) {
  constexpr std::size_t window = 192;
  std::vector<double> envelope(x.size());
  double sum = 0, squares = 0, peak = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i] - (i >= window ? x[i - window] : 0);
    squares += x[i] * x[i] - (i >= window ? x[i - window] * x[i - window] : 0);
    const double mean = sum / window;
    envelope[i] = std::sqrt(std::max(0.0, squares / window - mean * mean));
    peak = std::max(peak, envelope[i]);
  }
  std::vector<std::size_t> found;
  for (std::size_t i = 1; i < x.size(); ++i)
    if (envelope[i - 1] < peak / 2 && envelope[i] >= peak / 2) found.push_back(i);
  return found;
}

// Rising zero crossings over [from, to), interpolated: the tone's frequency.
double frequency(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double at = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  return (crossings - 1) * 48000.0 / (last - first);
}

struct Device {
  const char* name;
  std::uint16_t output;
  std::uint8_t rate_khz;
};

TEST(RenderedSound, ToneAndRowsThroughEachDevice) {
  const Device devices[] = {{"lpt1", 0x378, 8}, {"sound blaster", 1, 25}, {"speaker", 2, 7}};
  for (const Device& d : devices) {
    PlayerRig rig;
    ASSERT_EQ(rig.load(tone_module().bytes(), d.rate_khz), 0);
    Machine& pc = *rig.pc;
    pc.audio.enable(true);
    rig.player->OutputDevice = d.output;
    ASSERT_TRUE(start_playback(pc, *rig.player));

    WavFile wav;
    const std::filesystem::path path = rig.files.path / "out.wav";
    ASSERT_TRUE(wav.open(path, 48000, 1));
    std::vector<std::int16_t> pcm;
    for (int chunk = 0; chunk < 150; ++chunk) {  // 3 s
      pcm.clear();
      pc.advance_to(pc.now() + ticks_per_second / 50);
      pc.audio.render_until(pc.now(), pcm);
      ASSERT_TRUE(wav.write(pcm));
    }
    ASSERT_TRUE(wav.close());
    const std::vector<std::int16_t> heard = read_wav(path);
    ASSERT_GT(heard.size(), 140'000u) << d.name;

    // Seven input clocks: the speaker's carrier at 7 kHz is smoothed away.
    std::vector<double> x(heard.size());
    for (std::size_t i = 7; i < heard.size(); ++i) {
      double sum = 0;
      for (std::size_t j = i - 7; j < i; ++j) sum += heard[j];
      x[i] = sum / 7;
    }

    // The PIT's whole divisor makes the sample clock a little faster than nominal;
    // the pitch and the rows follow it, as on the PC.
    const double rate_hz = pit_hz / std::floor(pit_hz / (d.rate_khz * 1000.0));
    const double speed_up = rate_hz / (d.rate_khz * 1000.0);
    const double row_ms = 120 / speed_up;
    const double tone_hz = 440 * 8000.0 / 256 / square_bytes * speed_up;

    const std::vector<std::size_t> tones = onsets(x);
    ASSERT_GE(tones.size(), 10u) << d.name;
    const double measured_row_ms = double(tones.back() - tones.front()) / double(tones.size() - 1) / 2 / 48.0;
    EXPECT_NEAR(measured_row_ms, row_ms, row_ms * 0.01) << d.name;
    EXPECT_NEAR(measured_row_ms, 120, 120 * 0.02) << d.name;

    for (std::size_t t = 0; t + 1 < tones.size(); ++t) {
      // Within one row's tone, its mean taken out.
      const std::size_t from = tones[t] + 480, to = tones[t] + 4800;
      double mean = 0;
      for (std::size_t i = from; i < to; ++i) mean += x[i];
      mean /= double(to - from);
      std::vector<double> tone(x.begin() + std::ptrdiff_t(from), x.begin() + std::ptrdiff_t(to));
      for (double& v : tone) v -= mean;
      EXPECT_NEAR(frequency(tone, 0, tone.size()), tone_hz, tone_hz * 0.01) << d.name << " tone " << t;
    }
  }
}

}  // namespace
}  // namespace dravel
