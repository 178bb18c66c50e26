// One scripted run of a program on the headless host, as the command line's
// --headless and the scenario tests perform it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "screen/surface.h"

namespace veludra {

struct HeadlessRun {
    Surface surface;                 // the screen when the run stopped
    std::vector<std::string> trace;  // one line per screen operation
    bool program_ended = false;      // the program ended itself (else the keys ran out)
    int status = 0;                  // the program's exit status
};

using ScreenProgram = std::function<int(Screen&)>;

// Whether the run records its trace: a long script without --trace must not
// keep every line of it in memory.
enum class Tracing { off, on };

// Builds a headless host with the keys (key strings, oldest first) and a
// Screen on it, and runs the program until it ends or polls for a key when
// none is left. HostError (the runaway guard) passes through.
HeadlessRun run_headless(std::vector<std::string> keys, const ScreenProgram& program,
                         Tracing tracing = Tracing::on);

}  // namespace veludra
