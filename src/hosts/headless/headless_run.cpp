#include "hosts/headless/headless_run.h"

#include <utility>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/trace_recorder.h"

namespace veludra {

namespace {

// Passes the trace on and tells the host where each pause starts: its
// "pause_seconds" line comes just before the pause's first clock reading.
class PauseWatcher final : public TraceSink {
public:
    PauseWatcher(HeadlessHost& host, TraceSink* next) : host_(host), next_(next) {}

    void write(std::string_view line) override {
        if (line.starts_with("pause_seconds ")) host_.note_pause_start();
        if (next_ != nullptr) next_->write(line);
    }

private:
    HeadlessHost& host_;
    TraceSink* next_;
};

}  // namespace

HeadlessRun run_headless(std::vector<std::string> keys, const ScreenProgram& program, TraceSink* trace,
                         FrameSink* frames, std::int64_t key_wait_ticks) {
    HeadlessHost host(std::move(keys));
    PauseWatcher watcher(host, trace);
    host.set_frame_sink(frames);
    host.set_key_wait_ticks(key_wait_ticks);
    Screen screen(host, frames != nullptr ? &watcher : trace);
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
