#pragma once

// The program's way back to the page. The call unwinds the running program's stack
// into a save area and returns control to the page's JavaScript; the page's next
// resume rewinds it and the call returns. Defined in page_yield.js.
extern "C" void dravel_page_yield();
