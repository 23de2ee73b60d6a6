#include "host/runs/replaying_host.hpp"

#include <deque>
#include <vector>

#include "platform/machine.hpp"

namespace dravel {

void ReplayingHost::retrace(std::uint64_t frame_number, Machine& pc) {
  frames_seen_ = frame_number + 1;
  if (is_live_) {
    live_retrace(frame_number, pc);
  } else {
    replay_retrace(frame_number, pc);
  }
}

void ReplayingHost::replay_retrace(std::uint64_t frame_number, Machine& pc) {
  const std::vector<RunInput::SentKey>& sent = input_.sent_keys();
  while (next_sent_key_ < sent.size() && sent[next_sent_key_].frame <= frame_number) {
    // A make or a break alike: the keyboard sends the byte as recorded.
    if (sent[next_sent_key_].frame == frame_number) pc.press_key(sent[next_sent_key_].key, pc.now());
    ++next_sent_key_;
  }
  if (live_ && frame_number + 1 >= live_from_) {
    // The next retrace is the front end's: the frame it asked for is composed for it.
    is_live_ = true;
    pc.audio.enable(audio_);
  }
}

// The keys the front end has the keyboard send at this retrace are what the
// keyboard's queue holds afterwards and did not before (it sends nothing while a
// host is called, and a key always joins the queue behind those due no later).
void ReplayingHost::live_retrace(std::uint64_t frame_number, Machine& pc) {
  const std::deque<Keyboard::Sent> before = pc.keyboard.queued();
  live_->retrace(frame_number, pc);
  std::size_t matched = 0;
  for (const Keyboard::Sent& s : pc.keyboard.queued()) {
    const bool old = matched < before.size() && before[matched].at == s.at &&
                     before[matched].key.scan_code == s.key.scan_code &&
                     before[matched].key.char_code == s.key.char_code;
    if (old) {
      ++matched;
    } else {
      input_.add_sent_key(frame_number, s.key);
    }
  }
  if (at_live_retrace_) at_live_retrace_(frame_number, pc, *this);
}

std::optional<KeyStroke> ReplayingHost::wait_key(Machine& pc) {
  if (next_waited_key_ < input_.waited_keys().size()) return input_.waited_keys()[next_waited_key_++];
  if (!live_) return std::nullopt;
  std::optional<KeyStroke> key = live_->wait_key(pc);
  if (key) {
    input_.add_waited_key(*key);
    ++next_waited_key_;
  }
  return key;
}

void ReplayingHost::mode_set(std::uint8_t mode) {
  scenes_.mode_set(mode, frames_seen_);
  if (is_live_) live_->mode_set(mode);
}

}  // namespace dravel
