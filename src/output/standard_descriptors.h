// Standard input, output and error that the program was started without.
//
// A descriptor number that is free is the next one any open() takes, so a
// program started with standard error closed finds the display's connection
// (or a file being written) on descriptor 2, and every note meant for the
// terminal goes into it. So at start each closed one is opened on /dev/null,
// before anything else opens a file, and remembered as closed: writing to it
// is still the error it was (`--trace /dev/stdout` with standard output
// closed writes no file and says so).
#pragma once

namespace veludra {

// Call first thing in main, before any library opens a file.
void open_closed_standard_descriptors();

// Whether descriptor 0, 1 or 2 was closed when the program started (false
// for any other, and before open_closed_standard_descriptors).
bool standard_descriptor_was_closed(int fd);

}  // namespace veludra
