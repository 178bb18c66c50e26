// One scripted run of a program on the headless host, as the command line's
// --headless and the scenario tests perform it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/frame_sink.h"
#include "screen/screen.h"
#include "screen/surface.h"
#include "screen/trace.h"
#include "session/key_list.h"
#include "session/trivial_vector.h"

namespace veludra {

struct HeadlessRun {
    Surface surface;                 // the screen when the run stopped
    std::vector<std::string> trace;  // one line per screen operation (when recorded)
    bool program_ended = false;      // the program ended itself (else the keys ran out)
    int status = 0;                  // the program's exit status
    std::vector<Surface> marked;     // the screens of the marked moments reached (see headless_host.h),
                                     // unless ReplayTimes::on_mark took them
    // The screen when the program last left a lesson, if it left one and
    // then ended: the finished figure of a recorded session. Held apart,
    // since an empty std::optional of a screen still costs every run the
    // writing of 300 KB (GCC 12 zeroes its storage).
    std::unique_ptr<const Surface> last_lesson_screen;
};

// What a record adds to a replay: the seconds waited for each key
// (negative: key_wait_ticks) and the marked moments.
struct ReplayTimes {
    TrivialVector<std::int32_t> key_wait_ticks;
    std::vector<std::size_t> marks;
    // Where each marked moment's screen goes the moment it is reached, so
    // that a record's hundred marks are not a hundred screens held in
    // memory; without it they are kept in HeadlessRun::marked.
    std::function<void(const Surface&)> on_mark;
};

// What a run's pictures leave out, for slides and worksheets.
struct PictureTrims {
    // The frames start at the first lesson's screen (a run that reaches no
    // lesson keeps the menu's).
    bool frames_from_first_lesson = false;
    // The texts of this text row are left out of the screens the run keeps
    // and of the screen it stops at (see headless_host.h); 0 for none.
    int text_row_left_out = 0;
};

using ScreenProgram = std::function<int(Screen&)>;

// Whether the run records its trace: a long script without --trace must not
// keep every line of it in memory.
enum class Tracing { off, on };

// Builds a headless host with the keys (key strings, oldest first) and a
// Screen on it, and runs the program until it ends or polls for a key when
// none is left. With Tracing::on the trace is kept in run.trace. HostError
// (the runaway guard, a trace file that cannot be written) passes through.
HeadlessRun run_headless(KeyList keys, const ScreenProgram& program,
                         Tracing tracing = Tracing::on);

// The same run, its trace written to `trace` as it goes (none when null);
// run.trace stays empty. With `frames`, the screen goes to it each time the
// program waits (see headless_host.h), and its end is called when the run
// ends, also by the program's own end; a run that fails ends no sink.
// key_wait_ticks: the shown time of each key read (see headless_host.h).
// times: each key's own wait and the moments to keep (ReplayTimes); with
// frames, a program that ends after leaving its last lesson ends the sink
// on that lesson's last screen. trims: what the frames and the kept screens
// leave out (PictureTrims).
HeadlessRun run_headless(KeyList keys, const ScreenProgram& program, TraceSink* trace,
                         FrameSink* frames = nullptr, std::int64_t key_wait_ticks = 0,
                         const ReplayTimes& times = {}, const PictureTrims& trims = {});

}  // namespace veludra
