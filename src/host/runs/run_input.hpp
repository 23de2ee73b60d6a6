#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host.hpp"

namespace dravel {

// What the user gave a run, and when: enough to make the same run again from
// power-on, since the virtual PC is deterministic and the same keys at the same
// points give the same run, frame for frame and sample for sample. The points are
// the waits of int 16h (the set-up dialogue's answers, in order) and the retraces
// at which the front end had the keyboard send a byte (make or break); and the
// frame of a scripted Esc (--esc-at), which every machine of the run is given.
class RunInput {
 public:
  explicit RunInput(std::optional<std::uint64_t> esc_at_frame = std::nullopt) : esc_at_frame_(esc_at_frame) {}

  struct SentKey {
    std::uint64_t frame;  // sent at the retrace of this frame
    KeyStroke key;        // the scan code with bit 7 for a break
  };

  void add_waited_key(KeyStroke key) { waited_keys_.push_back(key); }
  void add_sent_key(std::uint64_t frame, KeyStroke key) { sent_keys_.push_back({frame, key}); }
  const std::vector<KeyStroke>& waited_keys() const { return waited_keys_; }
  const std::vector<SentKey>& sent_keys() const { return sent_keys_; }
  std::optional<std::uint64_t> esc_at_frame() const { return esc_at_frame_; }

  // A run sent back to `frame` goes on from there with new input: what was sent
  // at that retrace and after is forgotten.
  void forget_from(std::uint64_t frame);

 private:
  std::optional<std::uint64_t> esc_at_frame_;
  std::vector<KeyStroke> waited_keys_;
  std::vector<SentKey> sent_keys_;  // in frame order
};

}  // namespace dravel
