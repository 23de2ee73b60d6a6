#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace dravel {

// The set-1 make code of the PC key in the place of an SDL (USB) scancode; 0 for
// keys the PC keyboard does not have. Keys that PC/XT keyboards send with an E0
// prefix (the grey arrows, right Ctrl) give their base code, as the BIOS reports.
std::uint8_t pc_make_code(SDL_Scancode scancode);

}  // namespace dravel
