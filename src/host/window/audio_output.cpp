#include "host/window/audio_output.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>

namespace dravel {
namespace {

// The ring is kept at about 20 ms after each frame's samples are drained; with a
// frame's 14.3 ms on top and SDL's own 512-sample buffer the sound lags the
// picture by 35 to 50 ms.
constexpr int target_fill_ms = 20;
constexpr int device_buffer_samples = 512;
constexpr int ring_ms = 250;

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA back end makes the ALSA library print errors of its own on standard
// error (eight lines when there is no sound card) before we can say in one what
// went wrong, and more while the terminal shows the PC's text screen. The library
// takes a handler for them; ours says nothing. It is found by name, as SDL may load
// it, so that nothing here needs ALSA; held until SDL is done with it, so that the
// handler stays.
void* silence_alsa_errors() {
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(&say_nothing);
  return library;
}

}  // namespace

AudioOutput::AudioOutput(int source_rate_hz) : source_rate_hz_(source_rate_hz), alsa_(silence_alsa_errors()) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem_ = SDL_GetError();
    return;
  }
  SDL_AudioSpec want{};
  want.freq = source_rate_hz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = device_buffer_samples;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate may differ: the resampling is ours, channels and format SDL's.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    problem_ = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  device_rate_hz_ = have.freq;
  if (device_rate_hz_ != source_rate_hz_) {
    resampler_ = std::make_unique<Resampler>(source_rate_hz_, device_rate_hz_);
  }
  target_fill_ = std::size_t(device_rate_hz_) * target_fill_ms / 1000;
  ring_ = std::make_unique<AudioRing>(std::size_t(device_rate_hz_) * ring_ms / 1000);
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (alsa_ != nullptr) dlclose(alsa_);
}

void AudioOutput::play(std::span<const std::int16_t> samples) {
  if (device_ == 0) return;
  if (resampler_) {
    resampled_.clear();
    resampler_->process(samples, resampled_);
    samples = resampled_;
  }
  // More than the ring holds only comes after the machine's clock jumped (a long
  // wait for a key); what does not fit is dropped.
  ring_->push(samples);
}

std::chrono::microseconds AudioOutput::time_ahead() const {
  if (device_ == 0) return std::chrono::microseconds(0);
  auto excess = std::int64_t(ring_->size()) - std::int64_t(target_fill_);
  return std::chrono::microseconds(excess * 1'000'000 / device_rate_hz_);
}

void AudioOutput::callback(void* self, std::uint8_t* stream, int length_bytes) {
  auto& output = *static_cast<AudioOutput*>(self);
  std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream), std::size_t(length_bytes) / 2);
  std::size_t got = output.ring_->pop(out);
  std::fill(out.begin() + std::ptrdiff_t(got), out.end(), std::int16_t(0));  // an underrun: silence
}

}  // namespace dravel
