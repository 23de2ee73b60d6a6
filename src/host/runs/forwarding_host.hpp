#pragma once

#include <cstdint>
#include <optional>

#include "platform/host.hpp"

namespace dravel {

// A host that stands in front of another, the front end, and passes every call
// on to it: the base of the hosts that watch a run (the trace, the beam's
// export), each overriding the calls it also acts on and passing them on too.
class ForwardingHost : public Host {
 public:
  explicit ForwardingHost(Host& front_end) : front_end_(front_end) {}

  bool wants_frame(std::uint64_t frame_number) override { return front_end_.wants_frame(frame_number); }
  void present_frame(std::uint64_t frame_number, const Frame& frame) override {
    front_end_.present_frame(frame_number, frame);
  }
  void retrace(std::uint64_t frame_number, Machine& pc) override { front_end_.retrace(frame_number, pc); }
  std::optional<KeyStroke> wait_key(Machine& pc) override { return front_end_.wait_key(pc); }
  void text_output(std::uint8_t cp437) override { front_end_.text_output(cp437); }
  void mode_set(std::uint8_t mode) override { front_end_.mode_set(mode); }
  void idle(Machine& pc) override { front_end_.idle(pc); }

 private:
  Host& front_end_;
};

}  // namespace dravel
