#include "show/entry_point.hpp"

#include "platform/bus.hpp"
#include "platform/dos_calls.hpp"
#include "platform/memory_map.hpp"
#include "platform/run_stopped.hpp"
#include "player/mixer.hpp"
#include "player/output_devices.hpp"
#include "player/player_data.hpp"
#include "show/program_data.hpp"
#include "show/setup_dialogue.hpp"
#include "show/show_data.hpp"
#include "show/show_run.hpp"

namespace dravel {

namespace {

void save_text_screen(Bus& pc, ShowData& show) {
  pc.copy_words(pc.memory.far_pointer_to(show.saved_text_screen.data()), {text_screen_segment, 0},
                std::uint32_t(show.saved_text_screen.size() / 2));

  Registers cursor{.ax = 0x0300, .bx = 0x0000};  // read cursor position, page 0
  pc.int10(cursor);
  show.saved_cursor_column = cursor.dl();
  show.saved_cursor_row = cursor.dh();
}

// Text mode again (the mode set clears the screen), the saved screen and cursor back.
void restore_text_screen(Bus& pc, const ShowData& show) {
  Registers mode{.ax = 0x0003};
  pc.int10(mode);

  pc.copy_words({text_screen_segment, 0}, pc.memory.far_pointer_to(show.saved_text_screen.data()),
                std::uint32_t(show.saved_text_screen.size() / 2));

  Registers cursor{.ax = 0x0200, .bx = 0x0000};  // set cursor position, page 0
  cursor.set_dh(show.saved_cursor_row);
  cursor.set_dl(show.saved_cursor_column);
  pc.int10(cursor);
}

}  // namespace

void dravel_entry_point(Bus& pc) {
  auto [player, show] = lay_out_program_data(pc);
  install_player_routines(pc, player);
  build_volume_tables(player);

  dos_resize(pc, pc.program_segment(), program_block_paragraphs);
  save_text_screen(pc, show);
  try {
    run_setup_dialogue(pc, show, player);
    run_show(pc, show, player);
  } catch (const RunStopped&) {
    restore_text_screen(pc, show);
    throw;
  }
  restore_text_screen(pc, show);

  // Printed after the restore, so that it stays on the DOS screen.
  if (show.failure.status != 0) dos_print(pc, pc.memory.far_pointer_to(show.failure.message.data()));
  dos_terminate(pc, show.failure.status);
}

}  // namespace dravel
