#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/window/audio_ring.hpp"
#include "host/window/resampler.hpp"
#include "host/window/window_module.hpp"

namespace dravel {

// The host's sound card through SDL: the audio path's 48 kHz samples go through a
// lock-free ring to SDL's callback, resampled first when the device runs at another
// rate. The card consumes at its own clock, the one real clock of the run, so the
// emulation paces itself by how full the ring is.
class AudioOutput final : public LiveSound {
 public:
  explicit AudioOutput(int source_rate_hz);
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // False when no device could be opened (then `problem` says why).
  bool available() const override { return device_ != 0; }
  const std::string& problem() const override { return problem_; }
  int device_rate_hz() const { return device_rate_hz_; }

  // Emulation thread: queue samples at the source rate.
  void play(std::span<const std::int16_t> samples) override;
  // How long the emulation may wait before the ring drops to its target fill;
  // zero or less: produce more now.
  std::chrono::microseconds time_ahead() const override;

 private:
  static void callback(void* self, std::uint8_t* stream, int length_bytes);

  int source_rate_hz_;
  void* alsa_;  // the ALSA library, kept quiet (null where there is none)
  std::uint32_t device_ = 0;
  int device_rate_hz_ = 0;
  std::size_t target_fill_ = 0;
  std::string problem_;
  std::unique_ptr<AudioRing> ring_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<std::int16_t> resampled_;
};

}  // namespace dravel
