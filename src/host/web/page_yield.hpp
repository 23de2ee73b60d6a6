#pragma once

// The program's way back to the page. The call stops the running program with its
// stack as it is and returns control to the page's JavaScript; the page's next
// resume goes on from there and the call returns. The browser's stack switching
// suspends the program where it has it (page_yield_jspi.js, page/page_program.mjs);
// elsewhere emscripten's Asyncify unwinds the stack into a save area and rewinds
// it (page_yield_asyncify.js).
extern "C" void dravel_page_yield();
