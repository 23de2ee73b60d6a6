#include "host/web/page_host.hpp"

#include "host/web/page_yield.hpp"
#include "platform/machine.hpp"

namespace dravel {

void PageHost::key(KeyStroke key, bool pressed) {
  if (!graphics_) {
    // The text screen takes characters, as the BIOS hands them out.
    if (pressed) typed_.push_back(key);
    return;
  }
  port_keys_.push_back({key, pressed});
}

// The frames the next stop can come in: from its retrace on.
bool PageHost::wants_frame(std::uint64_t frame_number) {
  const bool stop_frame = retraces_since_stop_ + 1 >= frames_per_stop_;
  if (hold_at_) return frame_number == *hold_at_ || (next_frame_wanted_ && stop_frame && frame_number < *hold_at_);
  return next_frame_wanted_ && stop_frame;
}

void PageHost::present_frame(std::uint64_t frame_number, const Frame& frame) {
  frame_number_ = frame_number;
  std::uint8_t* out = frame_rgba_.data();
  for (std::uint32_t pixel : frame.pixels) {
    *out++ = std::uint8_t(pixel >> 16);
    *out++ = std::uint8_t(pixel >> 8);
    *out++ = std::uint8_t(pixel);
    *out++ = 0xFF;
  }
}

void PageHost::take_sound(Machine& pc) { pc.audio.render_until(pc.now(), sound_); }

void PageHost::mode_set(std::uint8_t mode) { graphics_ = mode != 0x03; }

// At every retrace the sound is taken, as every front end takes it, and the keys
// the page gave while the program stood reach the port, as the window's do (a run
// replayed for a seek or a link sends them there too); the stop itself, when its
// retrace has come, waits for the program's next wait.
void PageHost::retrace(std::uint64_t frame_number, Machine& pc) {
  graphics_ = pc.vga.mode() != 0x03;  // also where the page takes over a replayed run
  take_sound(pc);
  for (const KeyEvent& e : port_keys_) {
    const std::uint8_t code = e.key.scan_code & 0x7F;
    if (e.pressed) {
      pc.press_key(e.key, pc.now());
      held_at_port_.set(code);
    } else if (held_at_port_.test(code)) {
      pc.release_key(e.key, pc.now());
      held_at_port_.reset(code);
    }
  }
  port_keys_.clear();
  if (++retraces_since_stop_ >= frames_per_stop_ || frame_number == hold_at_) pc.call_host_when_idle();
}

void PageHost::idle(Machine&) { stop_for_page(Stop::retrace); }

std::optional<KeyStroke> PageHost::wait_key(Machine&) {
  while (typed_.empty()) stop_for_page(Stop::key_wait);
  const KeyStroke key = typed_.front();
  typed_.pop_front();
  return key;
}

void PageHost::stop_for_page(Stop why) {
  stop_ = why;
  retraces_since_stop_ = 0;
  dravel_page_yield();
  stop_ = Stop::running;
  sound_.clear();  // the page has taken it
}

}  // namespace dravel
