#pragma once

// MOD files built in code, for the tests, the fuzz seeds and the benchmarks: a
// module as its fields, and bytes() for the file.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dravel::testing {

struct ModuleSample {
  std::vector<std::int8_t> data;  // signed, as in the file
  std::string name;               // up to 22 bytes, padded with zeros
  std::uint8_t volume = 64;
  std::uint16_t loop_start_words = 0;
  std::uint16_t loop_length_words = 1;  // 1: no loop
  std::uint16_t length_words = 0;       // 0: data.size() / 2
};

struct ModuleCell {
  std::uint16_t period = 0;
  std::uint8_t sample = 0;
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
};

struct ModuleBuilder {
  std::string title = std::string(20, 'T');  // up to 20 bytes, padded with zeros
  std::array<ModuleSample, 31> samples{};
  std::uint8_t song_length = 1;
  std::uint8_t restart_position = 127;
  std::array<std::uint8_t, 128> orders{};
  std::vector<std::array<ModuleCell, 256>> patterns{1};
  std::string signature = "M.K.";
  bool fifteen_samples = false;

  ModuleCell& cell(std::size_t pattern, std::size_t row, std::size_t channel) {
    if (patterns.size() <= pattern) patterns.resize(pattern + 1);
    return patterns[pattern][row * 4 + channel];
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> f;
    const auto put16 = [&](std::uint16_t v) {
      f.push_back(std::uint8_t(v >> 8));
      f.push_back(std::uint8_t(v));
    };
    const auto put_name = [&](const std::string& name, std::size_t bytes) {
      const std::size_t at = f.size();
      f.resize(at + bytes, 0);
      std::copy_n(name.begin(), std::min(name.size(), bytes), f.begin() + at);
    };
    put_name(title, 20);
    const std::size_t records = fifteen_samples ? 15 : 31;
    for (std::size_t i = 0; i < records; ++i) {
      const ModuleSample& s = samples[i];
      put_name(s.name, 22);
      put16(s.length_words != 0 ? s.length_words : std::uint16_t(s.data.size() / 2));
      f.push_back(0);
      f.push_back(s.volume);
      put16(s.loop_start_words);
      put16(s.loop_length_words);
    }
    f.push_back(song_length);
    f.push_back(restart_position);
    f.insert(f.end(), orders.begin(), orders.end());
    if (!fifteen_samples) f.insert(f.end(), signature.begin(), signature.end());
    // Every played pattern is in the file, empty unless set.
    std::size_t count = patterns.size();
    for (std::size_t i = 0; i < std::min<std::size_t>(song_length, 128); ++i)
      count = std::max<std::size_t>(count, orders[i] + 1u);
    std::vector<std::array<ModuleCell, 256>> all = patterns;
    all.resize(count);
    for (const auto& pattern : all) {
      for (const ModuleCell& c : pattern) {
        f.push_back(std::uint8_t((c.sample & 0xF0) | (c.period >> 8)));
        f.push_back(std::uint8_t(c.period));
        f.push_back(std::uint8_t((c.sample & 0x0F) << 4 | (c.effect & 0x0F)));
        f.push_back(c.param);
      }
    }
    for (std::size_t i = 0; i < records; ++i)
      for (std::int8_t b : samples[i].data) f.push_back(std::uint8_t(b));
    return f;
  }
};

}  // namespace dravel::testing
