#pragma once

namespace dravel {

// Opens a closed standard input, output or error on the null device, before
// anything else opens a file: otherwise the first file opened would take the
// closed number, and the program's text would be written into it (or its keys
// read from it). A closed input then reads as ended. Call first in main.
void reserve_standard_descriptors();

}  // namespace dravel
