#include "support/scenario.h"

#include "app/program.h"
#include "hosts/headless/headless_run.h"
#include "files/key_script.h"

namespace veludra::testing {

ScenarioResult run_scenario(std::string_view keys) {
    HeadlessRun run = run_headless(parse_key_script(keys), run_program);
    return ScenarioResult{
        .surface = run.surface,
        .trace = std::move(run.trace),
        .program_ended = run.program_ended,
    };
}

}  // namespace veludra::testing
