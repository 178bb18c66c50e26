#include "hosts/headless/headless_run.h"

#include <utility>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/trace_recorder.h"

namespace veludra {

HeadlessRun run_headless(std::vector<std::string> keys, const ScreenProgram& program, TraceSink* trace,
                         FrameSink* frames, std::int64_t key_wait_ticks) {
    HeadlessHost host(std::move(keys));
    host.set_frame_sink(frames);
    host.set_key_wait_ticks(key_wait_ticks);
    Screen screen(host, trace);
    HeadlessRun run;
    try {
        run.status = program(screen);
    } catch (const ProgramExit& exit) {
        run.status = exit.status;
    }
    host.finish_frames();
    run.surface = screen.surface();
    run.program_ended = !host.keys_ran_out();
    return run;
}

HeadlessRun run_headless(std::vector<std::string> keys, const ScreenProgram& program,
                         Tracing tracing) {
    if (tracing == Tracing::off) return run_headless(std::move(keys), program, nullptr);
    TraceRecorder recorder;
    HeadlessRun run = run_headless(std::move(keys), program, &recorder);
    run.trace = recorder.take_lines();
    return run;
}

}  // namespace veludra
