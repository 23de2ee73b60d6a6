#include "host/runs/module_playback.hpp"

#include <algorithm>

#include "platform/dos_calls.hpp"
#include "platform/memory_map.hpp"
#include "player/mixer.hpp"
#include "player/module_loader.hpp"
#include "player/output_devices.hpp"
#include "show/program_data.hpp"

namespace dravel {

namespace {

constexpr std::size_t max_file_name = 127;

MachineConfig config_for(const std::filesystem::path& module_file) {
  MachineConfig config;
  config.data_directory = module_file.has_parent_path() ? module_file.parent_path() : ".";
  return config;
}

// The file's DOS name, zero-terminated, as the program's own data.
FarPointer place_file_name(Machine& pc, const std::filesystem::path& module_file) {
  const FarPointer at{own_data_segment(pc), 0};
  const std::string name = module_file.filename().string().substr(0, max_file_name);
  for (std::size_t i = 0; i <= name.size(); ++i)
    pc.memory.write8({at.segment, std::uint16_t(i)}, i < name.size() ? std::uint8_t(name[i]) : 0);
  return at;
}

}  // namespace

std::optional<SoundOutput> sound_output_named(std::string_view name) {
  if (name == "lpt1") return SoundOutput::lpt1;
  if (name == "lpt2") return SoundOutput::lpt2;
  if (name == "sb") return SoundOutput::sound_blaster;
  if (name == "speaker") return SoundOutput::speaker;
  return std::nullopt;
}

ModulePlayback::ModulePlayback(const std::filesystem::path& module_file, SoundOutput output, std::uint8_t rate_khz)
    : machine_(config_for(module_file), host_),
      player_(place_player_data(machine_)),
      file_name_(place_file_name(machine_, module_file)) {
  dos_resize(machine_, machine_.program_segment(), program_block_paragraphs);
  build_volume_tables(player_);
  install_player_routines(machine_, player_);
  switch (output) {
    case SoundOutput::lpt1: player_.OutputDevice = machine_.memory.read16(bda_lpt1); break;
    case SoundOutput::lpt2: player_.OutputDevice = machine_.memory.read16(bda_lpt2); break;
    case SoundOutput::sound_blaster: player_.OutputDevice = output_sound_blaster; break;
    case SoundOutput::speaker: player_.OutputDevice = output_pc_speaker; break;
  }
  player_.PlaybackRate = rate_khz;
  allocate_pattern_block(machine_, player_);
}

std::uint16_t ModulePlayback::load() { return load_module(machine_, player_, file_name_); }

bool ModulePlayback::start() {
  machine_.audio.enable(true);
  std::vector<std::int16_t> none;
  recorded_until_ = machine_.now();
  machine_.audio.render_until(recorded_until_, none);  // the recording starts here
  return start_playback(machine_, player_);
}

void ModulePlayback::play(Ticks duration, std::vector<std::int16_t>& pcm) {
  // Counted from the end of the last chunk, not from the machine's present: an
  // interrupt taken at a chunk's end runs on past it, and a chunk measured from
  // there would stretch the recording by that much every time.
  recorded_until_ += duration;
  machine_.advance_to(recorded_until_);
  machine_.audio.render_until(recorded_until_, pcm);
}

std::uint32_t ModulePlayback::song_position() const {
  return std::uint32_t{player_.order_position} << 16 | player_.row;
}

}  // namespace dravel
