// A fixture module played through each sound device and recorded as a WAV file, as
// a listener would hear it: the tone's pitch and the rows' timing.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "host/capture/wav_file.hpp"
#include "module_builder.hpp"
#include "player_rig.hpp"

namespace dravel {
namespace {

using testing::ModuleBuilder;
using testing::PlayerRig;

constexpr int square_bytes = 32;   // one period of the sample's square wave
constexpr std::uint16_t a2 = 254;  // note 22, table frequency 440
constexpr int a2_frequency = 440;
constexpr double pit_hz = 1'193'180;
constexpr int host_hz = AudioPath::rate_hz;
// Every 16 rows: four rows of silence, then A2 for twelve, at speed 6.
constexpr int rows_per_tone = 16;
constexpr int silent_rows = 4;

// The sample outlasts the tone, so no loop's return stretches the waveform.
ModuleBuilder tone_module() {
  ModuleBuilder m;
  for (int i = 0; i < 32768; ++i) m.samples[0].data.push_back(i % square_bytes < square_bytes / 2 ? 64 : -64);
  for (int row = 0; row < 64; row += rows_per_tone) {
    m.cell(0, row, 1) = {0, 0, 0xC, 0};
    m.cell(0, row + silent_rows, 1) = {a2, 1, 0, 0};
  }
  return m;
}

std::vector<std::int16_t> read_wav(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
  const auto u16 = [&](std::size_t i) { return std::uint32_t(bytes.at(i) | bytes.at(i + 1) << 8); };
  const auto u32 = [&](std::size_t i) { return u16(i) | u16(i + 2) << 16; };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1u);  // PCM
  EXPECT_EQ(u16(22), 1u);  // mono
  EXPECT_EQ(u32(24), AudioPath::rate_hz);
  EXPECT_EQ(u16(34), 16u);
  EXPECT_EQ(u32(4), bytes.size() - 8);
  EXPECT_EQ(u32(40), bytes.size() - 44);
  std::vector<std::int16_t> pcm((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(u16(44 + 2 * i));
  return pcm;
}

// The first sample of each tone: where the local deviation (over 4 ms, so the
// speaker's offset does not count) rises past half its peak. The first 100 ms,
// where the speaker is switched on, are left out.
std::vector<std::size_t> onsets(const std::vector<double>& x) {
  constexpr std::size_t window = 192;
  constexpr std::size_t from = host_hz / 10;
  std::vector<double> envelope(x.size());
  double sum = 0, squares = 0, peak = 0;
  for (std::size_t i = from; i < x.size(); ++i) {
    sum += x[i] - (i >= from + window ? x[i - window] : 0);
    squares += x[i] * x[i] - (i >= from + window ? x[i - window] * x[i - window] : 0);
    const double mean = sum / window;
    envelope[i] = std::sqrt(std::max(0.0, squares / window - mean * mean));
    peak = std::max(peak, envelope[i]);
  }
  std::vector<std::size_t> found;
  for (std::size_t i = from + window; i < x.size(); ++i)
    if (envelope[i - 1] < peak / 2 && envelope[i] >= peak / 2) found.push_back(i);
  return found;
}

// The tone's frequency from its rising zero crossings, interpolated between host
// samples, with the period the slope of the least-squares line through them: the
// output rate's steps in the waveform average out over the tone.
double frequency(const std::vector<double>& x) {
  std::vector<double> at;
  for (std::size_t i = 1; i < x.size(); ++i)
    if (x[i - 1] < 0 && x[i] >= 0) at.push_back(double(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
  const double n = double(at.size());
  double mean_at = 0;
  for (double t : at) mean_at += t / n;
  double covariance = 0, variance = 0;
  for (std::size_t k = 0; k < at.size(); ++k) {
    const double dk = double(k) - (n - 1) / 2;
    covariance += dk * (at[k] - mean_at);
    variance += dk * dk;
  }
  return host_hz / (covariance / variance);
}

struct Device {
  const char* name;
  std::uint16_t output;
  std::uint8_t rate_khz;
};

// The PIT's whole divisor makes the sample clock a little faster than nominal (by
// 0.27 % at 7 kHz, 0.10 % at 8 kHz, 1.5 % at 25 kHz), and the rows and the pitch
// follow it, as on the PC; the note's step is truncated (by 0.57 % at 25 kHz).
// Measured over long tones, both hold to 0.01 %.
TEST(RenderedSound, ToneAndRowsThroughEachDevice) {
  const Device devices[] = {{"lpt1", 0x378, 8}, {"sound blaster", 1, 25}, {"speaker", 2, 7}};
  for (const Device& d : devices) {
    PlayerRig rig;
    ASSERT_EQ(rig.load(tone_module().bytes(), d.rate_khz), 0);
    Machine& pc = *rig.pc;
    pc.audio.enable(true);
    std::vector<std::int16_t> pcm;
    pc.audio.render_until(pc.now(), pcm);  // the recording starts here
    rig.player->OutputDevice = d.output;
    ASSERT_TRUE(start_playback(pc, *rig.player));

    const std::filesystem::path path = rig.files.path() / "out.wav";
    WavFile wav(path, host_hz, 1);
    for (int chunk = 0; chunk < 450; ++chunk) {  // 9 s
      pcm.clear();
      pc.advance_to(pc.now() + ticks_per_second / 50);
      pc.audio.render_until(pc.now(), pcm);
      ASSERT_TRUE(wav.write(pcm));
    }
    ASSERT_EQ(wav.finish(), std::nullopt);
    ASSERT_EQ(wav.put_in_place(), std::nullopt);
    const std::vector<std::int16_t> heard = read_wav(path);
    ASSERT_GT(heard.size(), 9u * host_hz - 1000) << d.name;

    // Seven input clocks: the speaker's carrier at 7 kHz is smoothed away.
    std::vector<double> x(heard.size());
    for (std::size_t i = 7; i < heard.size(); ++i) {
      double sum = 0;
      for (std::size_t j = i - 7; j < i; ++j) sum += heard[j];
      x[i] = sum / 7;
    }

    const double rate_hz = pit_hz / std::floor(pit_hz / (d.rate_khz * 1000.0));
    const double row_ms = 120 * d.rate_khz * 1000.0 / rate_hz;
    const int step = a2_frequency * 8 / d.rate_khz;
    const double tone_hz = step / 256.0 * rate_hz / square_bytes;

    const std::vector<std::size_t> tones = onsets(x);
    ASSERT_EQ(tones.size(), 5u) << d.name;
    const double measured_row_ms =
        double(tones.back() - tones.front()) / double(tones.size() - 1) / rows_per_tone / (host_hz / 1000.0);
    EXPECT_NEAR(measured_row_ms, row_ms, row_ms * 0.0001) << d.name;
    EXPECT_NEAR(measured_row_ms, 120, 120 * 0.02) << d.name;

    for (std::size_t t = 0; t + 1 < tones.size(); ++t) {
      // The tone's middle 1.2 s of its 1.44, its mean taken out.
      const std::size_t from = tones[t] + host_hz / 10, to = from + host_hz * 6 / 5;
      double mean = 0;
      for (std::size_t i = from; i < to; ++i) mean += x[i];
      mean /= double(to - from);
      std::vector<double> tone(x.begin() + std::ptrdiff_t(from), x.begin() + std::ptrdiff_t(to));
      for (double& v : tone) v -= mean;
      EXPECT_NEAR(frequency(tone), tone_hz, tone_hz * 0.0001) << d.name << " tone " << t;
    }
  }
}

}  // namespace
}  // namespace dravel
