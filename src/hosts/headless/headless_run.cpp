/*
 * Runs a program once on a host fed with scripted keys and gathers what is left of the run. The
 * shorter overload only chooses where the trace goes and hands over to the longer one, which sets
 * up the host before the program starts and queries it afterwards.
 */
#include "hosts/headless/headless_run.h"

#include <utility>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/trace_recorder.h"

namespace veludra {

HeadlessRun run_headless(KeyList keys, const ScreenProgram& program, TraceSink* trace,
                         FrameSink* frames, std::int64_t key_wait_ticks, const ReplayTimes& times,
                         const PictureTrims& trims) {
    HeadlessHost host(std::move(keys));
    if (trims.frames_from_first_lesson) host.start_frames_at_first_lesson();
    host.leave_out_text_row(trims.text_row_left_out);
    host.set_frame_sink(frames);
    host.set_key_wait_ticks(key_wait_ticks);
    host.set_key_waits(times.key_wait_ticks);
    host.set_marks(times.marks, times.on_mark);
    // The screen draws on the run's surface, which is then the screen the
    // run stopped at.
    HeadlessRun run;
    Screen screen(host, run.surface, trace);
    try {
        // A plain return and a ProgramExit both end up as a status; any other exception leaves the
        // function before finish_frames is reached.
        run.status = program(screen);
    } catch (const ProgramExit& exit) {
        run.status = exit.status;
    }
    // The host is asked, since the status alone can't tell a finished program from one out of
    // keys.
    run.program_ended = !host.keys_ran_out();
    host.finish_frames(run.program_ended ? HeadlessHost::RunEnd::program_ended : HeadlessHost::RunEnd::keys_ran_out);
    run.marked = host.marked_screens();
    host.leave_out_texts(run.surface);
    if (run.program_ended && !host.in_lesson() && host.last_lesson_screen()) {
        // Copied, because the host is destroyed when this function returns.
        run.last_lesson_screen = std::make_unique<const Surface>(*host.last_lesson_screen());
    }
    return run;
}

HeadlessRun run_headless(KeyList keys, const ScreenProgram& program,
                         Tracing tracing) {
    // nullptr converts to TraceSink* but not to the scoped enum Tracing, so this picks the longer
    // overload, not this one again.
    if (tracing == Tracing::off) return run_headless(std::move(keys), program, nullptr);
    TraceRecorder recorder;
    HeadlessRun run = run_headless(std::move(keys), program, &recorder);
    run.trace = recorder.take_lines();
    return run;
}

}  // namespace veludra
