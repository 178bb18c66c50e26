#include "hosts/headless/headless_run.h"

#include <utility>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/trace_recorder.h"

namespace veludra {

std::string trace_file_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

HeadlessRun run_headless(std::vector<std::string> keys, const ScreenProgram& program,
                         Tracing tracing) {
    HeadlessHost host(std::move(keys));
    TraceRecorder trace;
    Screen screen(host, tracing == Tracing::on ? &trace : nullptr);
    HeadlessRun run;
    try {
        run.status = program(screen);
    } catch (const ProgramExit& exit) {
        run.status = exit.status;
    }
    run.surface = screen.surface();
    run.trace = trace.take_lines();
    run.program_ended = !host.keys_ran_out();
    return run;
}

}  // namespace veludra
