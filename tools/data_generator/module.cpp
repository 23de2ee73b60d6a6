// The show's music: a four-channel, 31-sample module with the signature "M.K.",
// 22 patterns at speed 6 (a row is 120 ms, four rows a beat, 125 beats a minute),
// in A minor. Channel 0 plays the bass, channel 1 the lead, channel 2 the
// arpeggios and channel 3 the drums. The instruments are synthesized here with
// integer arithmetic; the player has no volume slides, so every note's envelope is
// in its sample.
//
// The show counts the rows on which channel 1 starts a note and moves on at fixed
// counts, so the lead is written for the show's timeline (bars of 16 rows):
//   bars 1-13    one note a bar: each brings the next title line (1.92 s a line)
//   bars 14-73   33 notes, then 2 bars of rest: the scroller runs 34 notes
//                after the last title line, long enough for the whole scroll text
//   bar 74       the 34th: the phone list comes up as the band drops back in
//   bars 74-80   8 notes: the 8th, at bar 80, ends the phone list's wait
//   bars 80-87   12 notes: the 12th, the last note of the song at bar 87, ends
//                the credits; the arpeggio channel (2) is silent from bar 85 on,
//                so its level bar has sunk to 0 by then.
// After bar 87 the song starts again from the top.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data_files.hpp"

namespace dravel::data {
namespace {

// ---------------------------------------------------------------------------
// Instruments

using Wave = std::vector<int>;  // signed levels, any range; scaled to 8 bits at the end

struct Sample {
  std::string_view name;
  std::vector<std::int8_t> data;
  int volume = 64;
  int loop_start = 0;   // bytes
  int loop_length = 0;  // bytes; 0 = no loop
};

// Half a sine period per 32,768 phase steps (Bhaskara's rational approximation,
// within 0.2% of the true curve), as -32,767 to 32,767.
int sine(std::uint32_t phase16) {
  const std::int64_t x = phase16 & 0x7FFF;
  const std::int64_t p = x * (32768 - x);
  const int s = int(32767 * 16 * p / (5 * (std::int64_t(1) << 30) - 4 * p));
  return phase16 & 0x8000 ? -s : s;
}

struct Noise {  // 32-bit Galois LFSR
  std::uint32_t state = 0xACE1u;
  int next() {
    state = (state >> 1) ^ (-(state & 1u) & 0xA3000000u);
    return int(state & 0xFF) - 128;
  }
};

// An exponential decay: the level falls to about 37% over `time_constant` samples.
struct Decay {
  std::int64_t level = 1 << 16;
  std::int64_t factor = 0;
  explicit Decay(int time_constant) : factor((1 << 16) - (1 << 16) / time_constant) {}
  int next() {
    const int out = int(level);
    level = level * factor >> 16;
    return out;
  }
};

// Scales a wave to peak at `peak` and fades its last `fade` samples to 0.
std::vector<std::int8_t> to_bytes(const Wave& wave, int peak, int fade) {
  int max = 1;
  for (int v : wave) max = std::max(max, v < 0 ? -v : v);
  std::vector<std::int8_t> out(wave.size());
  for (std::size_t i = 0; i < wave.size(); ++i) {
    std::int64_t v = std::int64_t(wave[i]) * peak / max;
    const std::size_t left = wave.size() - i;
    if (fade > 0 && left <= std::size_t(fade)) v = v * std::int64_t(left - 1) / fade;
    out[i] = std::int8_t(v);
  }
  return out;
}

// A one-pole low-pass filter with a coefficient in 1/256ths.
struct LowPass {
  int y = 0;
  int next(int x, int coefficient) {
    y += (x - y) * coefficient / 256;
    return y;
  }
};

int saw(std::uint32_t phase) { return int(phase >> 24) - 128; }

// Lead: two saws a cycle of 32 bytes apart by one cycle in 2,048 (a slow chorus),
// a square an octave below, low-passed; a soft attack, then the last 2,048 bytes
// loop at the sustain level (both saws and the square repeat exactly every 2,048).
Sample lead() {
  constexpr int loop = 2048, length = 3 * loop;
  Wave w;
  std::uint32_t a = 0, b = 0, c = 0;
  LowPass f1, f2;
  for (int i = 0; i < length; ++i) {
    const int x = saw(a) + saw(b) + (c < 0x80000000u ? 50 : -50);
    a += 1u << 27;   // 32 bytes a cycle
    b += 65u << 21;  // 65 cycles in 2,048 bytes
    c += 1u << 26;   // 64 bytes a cycle
    const int y = f2.next(f1.next(x, 110), 150);
    const int envelope = i < 160 ? i * 256 / 160 : i < loop ? 256 - (i - 160) * 56 / (loop - 160) : 200;
    w.push_back(y * envelope);
  }
  return {"dravel lead", to_bytes(w, 120, 0), 52, 2 * loop, loop};
}

// Bass: saw and square, a cycle of 128 bytes, through two low-pass poles that
// close over the first 1,536 bytes (a pluck), then two cycles loop.
Sample bass() {
  constexpr int sweep = 1536, length = 2048 + 256;
  Wave w;
  std::uint32_t phase = 0;
  LowPass f1, f2;
  for (int i = 0; i < length; ++i) {
    const int x = saw(phase) + (phase < 0x80000000u ? 60 : -60);
    phase += 1u << 25;  // 128 bytes a cycle
    const int cutoff = i < sweep ? 190 - i * 150 / sweep : 40;
    const int y = f2.next(f1.next(x, cutoff), cutoff + 30);
    const int envelope = i < 8 ? 32 * i : i < sweep ? 256 - i * 70 / sweep : 186;
    w.push_back(y * envelope);
  }
  return {"dravel bass", to_bytes(w, 124, 0), 50, 2048, 256};
}

// Arpeggio pluck: a quarter-duty pulse with a little saw, a cycle of 32 bytes,
// decaying and darkening; it does not loop and ends in silence.
Sample arp() {
  constexpr int length = 3072;
  Wave w;
  std::uint32_t phase = 0;
  LowPass f;
  Decay decay(800);
  for (int i = 0; i < length; ++i) {
    const int x = (phase < 0x40000000u ? 90 : -30) + saw(phase) / 3;
    phase += 1u << 27;
    const int cutoff = std::max(40, 200 - i / 12);
    w.push_back(f.next(x, cutoff) * decay.next() / 256);
  }
  return {"dravel arpeggio", to_bytes(w, 118, 256), 32, 0, 0};
}

// Drums, made for playback at note C-2 (about 8,192 bytes a second) or, for the
// hi-hat, C-3 (about 16,384).
Sample kick() {
  constexpr int length = 2880;
  Wave w;
  std::uint32_t phase = 0;
  Decay pitch(250), body(1500);
  Noise noise;
  for (int i = 0; i < length; ++i) {
    const int hz = 45 + int(140 * std::int64_t(pitch.next()) >> 16);
    phase += std::uint32_t(hz * 8);  // 65,536 phase steps a cycle at 8,192 a second
    int v = sine(phase) / 128;
    if (i < 48) v += noise.next() * (48 - i) / 48;
    w.push_back(v * (body.next() >> 8));
  }
  return {"dravel kick", to_bytes(w, 126, 128), 64, 0, 0};
}

Sample snare() {
  constexpr int length = 2048;
  Wave w;
  std::uint32_t phase = 0;
  Decay tone(400), rattle(700);
  Noise noise;
  int previous = 0;
  for (int i = 0; i < length; ++i) {
    phase += 185 * 8;
    const int n = noise.next();
    const int bright = n - previous / 2;
    previous = n;
    w.push_back(sine(phase) / 256 * (tone.next() >> 8) + bright * (rattle.next() >> 8));
  }
  return {"dravel snare", to_bytes(w, 120, 128), 52, 0, 0};
}

Sample hihat() {
  constexpr int length = 1312;
  Wave w;
  Decay decay(400);
  Noise noise;
  int previous = 0;
  for (int i = 0; i < length; ++i) {
    const int n = noise.next();
    w.push_back((n - previous) * (decay.next() >> 8));
    previous = n;
  }
  return {"dravel hi-hat", to_bytes(w, 110, 64), 28, 0, 0};
}

Sample crash() {
  constexpr int length = 12288;
  Wave w;
  Decay decay(4000);
  Noise noise;
  int previous = 0;
  for (int i = 0; i < length; ++i) {
    const int n = noise.next();
    const int attack = i < 64 ? i * 4 : 256;
    w.push_back((n - previous * 3 / 4) * (decay.next() >> 8) * attack / 256);
    previous = n;
  }
  return {"dravel crash", to_bytes(w, 110, 512), 40, 0, 0};
}

enum SampleNumber { bass_sample = 1, lead_sample, arp_sample, kick_sample, snare_sample, hihat_sample, crash_sample };

// ---------------------------------------------------------------------------
// Notes and the song

// Periods of C-1 to B-3; the show's player knows C-1 (856) to A#-3 (120) only.
constexpr std::array<int, 36> periods{856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                      428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                      214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// "A-2" -> index into `periods` (C-1 = 0).
constexpr int note(std::string_view name) {
  constexpr std::string_view letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
  const int semitone = int(letters.find(name.substr(0, 2))) / 2;
  return (name[2] - '1') * 12 + semitone;
}

struct Cell {
  int period = 0, sample = 0, effect = 0, param = 0;
};

constexpr int rows_per_bar = 16;
constexpr int bar_count = 88;
constexpr int rows_per_pattern = 64;

struct Song {
  std::vector<std::array<Cell, 4>> rows = std::vector<std::array<Cell, 4>>(bar_count * rows_per_bar);
  void play(int channel, int bar, int row, int note_index, int sample) {
    Cell& cell = rows[bar * rows_per_bar + row][channel];
    cell.period = periods[note_index];
    cell.sample = sample;
  }
};

struct Chord {
  std::string_view name;
  int bass;                  // root, lowest octave
  std::array<int, 4> tones;  // arpeggio, low to high
};

const Chord& chord(std::string_view name) {
  static const std::array<Chord, 6> chords{{
      {"Am", note("A-1"), {note("A-1"), note("C-2"), note("E-2"), note("A-2")}},
      {"F", note("F-1"), {note("F-1"), note("A-1"), note("C-2"), note("F-2")}},
      {"C", note("C-1"), {note("G-1"), note("C-2"), note("E-2"), note("G-2")}},
      {"G", note("G-1"), {note("G-1"), note("B-1"), note("D-2"), note("G-2")}},
      {"Em", note("E-1"), {note("G-1"), note("B-1"), note("E-2"), note("G-2")}},
      {"Dm", note("D-1"), {note("A-1"), note("D-2"), note("F-2"), note("A-2")}},
  }};
  return *std::find_if(chords.begin(), chords.end(), [&](const Chord& c) { return c.name == name; });
}

std::string_view chord_of_bar(int bar) {
  constexpr std::array<std::string_view, 4> verse{"Am", "F", "C", "G"};
  constexpr std::array<std::string_view, 4> bridge{"F", "G", "Em", "Am"};
  if (bar >= 40 && bar < 56) return bridge[bar % 4];
  if (bar == 72) return "F";
  if (bar == 73) return "G";
  if (bar == 85) return "F";
  if (bar == 86) return "G";
  if (bar == 87) return "Am";
  return verse[(bar - (bar >= 74 ? 74 : 0)) % 4];
}

// The lead (channel 1): bar, row, note. Every note here is counted by the show.
struct LeadNote {
  int bar, row;
  std::string_view name;
};
// clang-format off
constexpr LeadNote lead_part[] = {
    // Title lines: one a bar.
    {1, 0, "A-2"}, {2, 0, "G-2"}, {3, 0, "B-2"}, {4, 0, "C-3"}, {5, 0, "A-2"}, {6, 0, "G-2"},
    {7, 0, "D-3"}, {8, 0, "E-3"}, {9, 0, "C-3"}, {10, 0, "E-3"}, {11, 0, "D-3"}, {12, 0, "C-3"},
    {13, 0, "A-2"},
    // Scroller: the tune over the full band, a breakdown, the bridge, the tune again.
    {14, 0, "G-2"}, {15, 0, "B-2"},
    {16, 0, "E-3"}, {17, 8, "D-3"}, {18, 0, "C-3"}, {20, 0, "E-3"}, {21, 8, "G-3"}, {22, 0, "E-3"},
    {24, 0, "A-3"}, {25, 8, "G-3"}, {26, 0, "E-3"}, {28, 0, "C-3"}, {29, 8, "A-2"}, {30, 0, "B-2"},
    {32, 0, "A-2"}, {36, 0, "E-3"},
    {40, 0, "C-3"}, {41, 0, "D-3"}, {42, 0, "B-2"}, {44, 0, "C-3"}, {45, 0, "D-3"}, {46, 0, "E-3"},
    {48, 0, "A-3"}, {50, 0, "G-3"}, {52, 0, "E-3"},
    {56, 0, "A-3"}, {58, 0, "G-3"}, {60, 0, "E-3"}, {62, 0, "D-3"}, {64, 0, "C-3"}, {66, 0, "E-3"},
    {68, 0, "E-3"}, {70, 0, "B-2"},
    // The drop; the phone list.
    {74, 0, "A-3"}, {74, 8, "G-3"}, {75, 0, "F-3"}, {75, 8, "E-3"}, {76, 0, "G-3"}, {77, 0, "D-3"},
    {78, 0, "C-3"}, {79, 0, "A-2"}, {80, 0, "G-2"},
    // The credits, down to the last note.
    {80, 8, "E-3"}, {81, 0, "D-3"}, {81, 8, "B-2"}, {82, 0, "C-3"}, {82, 8, "E-3"}, {83, 0, "A-2"},
    {83, 8, "C-3"}, {84, 0, "E-3"}, {85, 0, "C-3"}, {86, 0, "D-3"}, {86, 8, "B-2"}, {87, 0, "A-2"},
};
// clang-format on

void write_bass(Song& song) {
  for (int bar = 4; bar < bar_count; ++bar) {
    const int root = chord(chord_of_bar(bar)).bass;
    if (bar == 87) {
      song.play(0, bar, 0, root, bass_sample);
    } else if (bar < 8 || (bar >= 32 && bar < 40)) {  // half notes while the band builds or rests
      song.play(0, bar, 0, root, bass_sample);
      song.play(0, bar, 8, root, bass_sample);
    } else {  // octave eighths
      for (int row = 0; row < rows_per_bar; row += 2) song.play(0, bar, row, root + (row % 4 ? 12 : 0), bass_sample);
    }
  }
}

void write_lead(Song& song) {
  for (const LeadNote& n : lead_part) song.play(1, n.bar, n.row, note(n.name), lead_sample);
  // The lead rests while the snare builds up to the drop: effect 0xC, volume 0.
  song.rows[72 * rows_per_bar][1].effect = 0xC;
}

void write_arpeggios(Song& song) {
  constexpr std::array<int, 16> rising{0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 2, 1, 2, 3};
  constexpr std::array<int, 16> falling{3, 2, 1, 0, 1, 2, 1, 0, 3, 2, 1, 0, 1, 2, 3, 2};
  for (int bar = 0; bar < 85; ++bar) {
    const Chord& c = chord(chord_of_bar(bar));
    const auto& order = bar >= 40 && bar < 56 ? falling : rising;
    for (int row = 0; row < rows_per_bar; ++row) song.play(2, bar, row, c.tones[order[row]], arp_sample);
  }
}

void write_drums(Song& song) {
  auto hit = [&](int bar, int row, int sample) {
    song.play(3, bar, row, note(sample == hihat_sample ? "C-3" : "C-2"), sample);
  };
  auto beat = [&](int bar) {
    for (int row = 0; row < rows_per_bar; row += 2) {
      hit(bar, row, row % 8 == 0 ? kick_sample : row % 8 == 4 ? snare_sample : hihat_sample);
    }
    if (bar % 4 == 3) {  // a fill at the end of every four bars
      hit(bar, 13, snare_sample);
      hit(bar, 15, snare_sample);
    }
  };
  for (int bar = 8; bar < 12; ++bar) {
    for (int row = 0; row < rows_per_bar; row += 4) hit(bar, row, kick_sample);
  }
  for (int bar = 12; bar < 32; ++bar) beat(bar);
  for (int bar = 36; bar < 40; ++bar) {
    for (int row = 2; row < rows_per_bar; row += 4) hit(bar, row, hihat_sample);
  }
  for (int row = 8; row < rows_per_bar; ++row) hit(39, row, snare_sample);
  for (int bar = 40; bar < 72; ++bar) beat(bar);
  for (int row = 0; row < rows_per_bar; row += 2) hit(72, row, snare_sample);
  for (int row = 0; row < rows_per_bar; ++row) hit(73, row, snare_sample);
  for (int bar = 74; bar < 87; ++bar) beat(bar);
  for (int bar : {16, 40, 56, 74, 87}) hit(bar, 0, crash_sample);
}

// ---------------------------------------------------------------------------
// The file

void put16(Bytes& out, int v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

void put_text(Bytes& out, std::string_view text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? std::uint8_t(text[i]) : 0);
}

}  // namespace

Bytes make_module() {
  Song song;
  write_bass(song);
  write_lead(song);
  write_arpeggios(song);
  write_drums(song);
  song.rows[0][3].effect = 0xF;  // speed 6: six 20 ms ticks a row
  song.rows[0][3].param = 6;

  const std::vector<Sample> samples{bass(), lead(), arp(), kick(), snare(), hihat(), crash()};
  Bytes out;
  put_text(out, "dravel sunset grid", 20);
  for (std::size_t i = 0; i < 31; ++i) {
    const Sample* s = i < samples.size() ? &samples[i] : nullptr;
    put_text(out, s ? s->name : "", 22);
    put16(out, s ? int(s->data.size() / 2) : 0);
    out.push_back(0);  // finetune
    out.push_back(std::uint8_t(s ? s->volume : 0));
    put16(out, s && s->loop_length ? s->loop_start / 2 : 0);
    put16(out, s && s->loop_length ? s->loop_length / 2 : 1);
  }
  const int pattern_count = bar_count * rows_per_bar / rows_per_pattern;
  out.push_back(std::uint8_t(pattern_count));  // song length
  out.push_back(0);                            // restart position
  for (int i = 0; i < 128; ++i) out.push_back(std::uint8_t(i < pattern_count ? i : 0));
  put_text(out, "M.K.", 4);
  for (const auto& row : song.rows) {
    for (const Cell& c : row) {
      out.push_back(std::uint8_t((c.sample & 0xF0) | (c.period >> 8)));
      out.push_back(std::uint8_t(c.period));
      out.push_back(std::uint8_t((c.sample & 0x0F) << 4 | c.effect));
      out.push_back(std::uint8_t(c.param));
    }
  }
  for (const Sample& s : samples) {
    for (std::int8_t b : s.data) out.push_back(std::uint8_t(b));
  }
  return out;
}

}  // namespace dravel::data
