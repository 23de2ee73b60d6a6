/*
 * Supplies the help text on the window's keys as one string, its inspector part chosen at build
 * time.
 */
#include "host/window/window_keys.hpp"

namespace dravel {

std::string window_keys_help() {
  // Adjacent literals join into one, so each piece ends with its own newline.
  return R"(  Esc                   end the show, as the demo always allowed
  Alt+Enter             full screen, or back to the window
  F12                   save a 4:3 screenshot (dravel-0001.png, ...)
)"
#ifdef DRAVEL_INSPECTOR
         R"(  F1                    open or close the inspector beside the picture
  Ctrl+plus, Ctrl+minus with the inspector open: its text larger or smaller
                        (Ctrl+0 as at first)
)"
#endif
         R"(  Any other key reaches the PC's keyboard as its scan code.
)";
}

}  // namespace dravel
