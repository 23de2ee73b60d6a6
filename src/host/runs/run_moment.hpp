#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "host/runs/run_input.hpp"

namespace dravel {

// A moment of a run, written as a link's parameters, "keys=36&sent=2400:01:1b,2401:81&frame=3000":
// the dialogue's answers as typed (percent-encoded where a character needs it),
// the keys the keyboard sent during the show, each as the frame of its retrace,
// the scan code (bit 7 for a break) and the character code where it has one, in
// hex; and the frame. From power-on the same input makes the same frame again.
struct RunMoment {
  RunInput input;
  std::uint64_t frame = 0;
};

// `input` at `frame`: only the keys sent before it can change that frame; parts
// without keys are left out.
std::string moment_text(const RunInput& input, std::uint64_t frame);

// The moment `text` names, or what is wrong with it, in words.
std::variant<RunMoment, std::string> parse_moment(std::string_view text);

}  // namespace dravel
