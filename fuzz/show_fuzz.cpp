// The whole show, headless, on a data file replaced by hostile bytes: whatever the
// file holds, the run ends (by its own exit, Esc or the host powering off) with
// every file closed, every memory block given back, the timer vector restored and
// the text screen back. Runs are short, a frame to sixteen: loading the show is
// most of the work, and the title scene reacts to Esc at once. The other files are
// the small ones made in code, whose module starts a note on every row, so that a
// short run still shows several title lines.
//
// Input: two bytes choosing the run (show_input.hpp), then the replaced file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "fixtures.hpp"
#include "fresh_machine.hpp"
#include "platform/machine.hpp"
#include "show/entry_point.hpp"
#include "show_input.hpp"
#include "temp_directory.hpp"

namespace {

using namespace dravel;
using fuzzing::Bytes;

constexpr std::uint16_t timer_vector_offset = 4 * 0x08;
constexpr std::uint8_t text_mode = 0x03;
// The title scene sees Esc within the frame; one that comes while it fades is
// lost, and the host then ends the run.
constexpr std::uint32_t frames_after_esc = 2;
// Three ticks a row: a new title line every four frames or so. A line every
// frame or two costs a sixth of the executions, in putting the picture back.
constexpr std::uint8_t base_module_speed = 3;

// The data directory, with the base files written once; only the replaced file
// changes from one input to the next.
class DataDirectory {
 public:
  DataDirectory() {
    for (std::size_t f = 0; f < base_.size(); ++f) write_base(f);
  }
  const std::filesystem::path& path() const { return scratch_.path(); }

  void replace(std::size_t file, const std::uint8_t* data, std::size_t size) {
    if (replaced_ && *replaced_ != file) write_base(*replaced_);
    scratch_.write(fuzzing::show_file_names[file], {data, size});
    replaced_ = file;
  }

 private:
  void write_base(std::size_t f) { scratch_.write(fuzzing::show_file_names[f], base_[f]); }

  const testing::TempDirectory scratch_ = testing::TempDirectory::in_memory();
  std::array<Bytes, 4> base_{fuzzing::tiny_scroll_font(), fuzzing::tiny_picture_file(), fuzzing::tiny_text_font(),
                             fuzzing::tiny_module(31, 2, base_module_speed)};
  std::optional<std::size_t> replaced_;
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < fuzzing::show_input_header) return -1;
  static DataDirectory directory;
  static fuzzing::FreshMachine fresh;
  const fuzzing::ShowRun run = fuzzing::show_run_from(data[0], data[1]);
  directory.replace(run.replaced_file, data + fuzzing::show_input_header, size - fuzzing::show_input_header);

  Machine& pc = fresh.power_on({.data_directory = directory.path()});
  testing::TestHost& host = fresh.host();
  host.keys.push_back({0, std::uint8_t(run.device_key)});
  host.keys.push_back({0, std::uint8_t(run.rate_key)});
  const std::uint32_t last_frame = run.frames + (run.ends_with_esc ? frames_after_esc : 0);
  host.on_retrace = [last_frame](std::uint64_t frame, Machine& m) {
    if (frame >= last_frame) m.request_stop(1, "frames done");
  };
  if (run.ends_with_esc) {
    // Esc at the start of that frame, released a frame later.
    const KeyStroke esc{scan_esc, 0x1B};
    pc.press_key(esc, run.frames * ticks_per_frame);
    pc.release_key(esc, (run.frames + 1) * ticks_per_frame);
  }
  const std::uint16_t bios_timer_offset = pc.read16(0, timer_vector_offset);
  const std::uint16_t bios_timer_segment = pc.read16(0, timer_vector_offset + 2);

  try {
    dravel_entry_point(pc);
    std::abort();  // the program ends only through DOS or the host
  } catch (const ProgramTerminated&) {
  } catch (const RunStopped&) {
  }

  check(pc.dos.open_files() == 0);
  check(pc.dos.arena().blocks_in_use() == 1);
  check(pc.read16(0, timer_vector_offset) == bios_timer_offset);
  check(pc.read16(0, timer_vector_offset + 2) == bios_timer_segment);
  check(pc.memory.read8(bda_video_mode) == text_mode);
  return 0;
}
