#pragma once

// A front end for tests: keys from a script, printed bytes collected, frames kept
// on request, and a hook at every retrace.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/scan_codes.hpp"

namespace dravel::testing {

class TestHost : public Host {
 public:
  std::deque<KeyStroke> keys;
  std::string printed;
  std::vector<std::uint8_t> modes;
  std::function<bool(std::uint64_t)> want_frame = [](std::uint64_t) { return false; };
  std::function<void(std::uint64_t, const Frame&)> on_frame = [](std::uint64_t, const Frame&) {};
  std::function<void(std::uint64_t, Machine&)> on_retrace = [](std::uint64_t, Machine&) {};

  void type(const std::string& text) {
    for (char c : text) keys.push_back({scan_code_for(c), std::uint8_t(c)});
  }

  bool wants_frame(std::uint64_t n) override { return want_frame(n); }
  void present_frame(std::uint64_t n, const Frame& f) override { on_frame(n, f); }
  void retrace(std::uint64_t n, Machine& pc) override { on_retrace(n, pc); }
  std::optional<KeyStroke> wait_key(Machine&) override {
    if (keys.empty()) return std::nullopt;
    KeyStroke k = keys.front();
    keys.pop_front();
    return k;
  }
  void text_output(std::uint8_t ch) override { printed += char(ch); }
  void mode_set(std::uint8_t mode) override { modes.push_back(mode); }
};

}  // namespace dravel::testing
