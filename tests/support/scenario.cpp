/*
 * Plays a key script through a headless run of the program and repackages the surface, trace and
 * ending it leaves.
 */
#include "support/scenario.h"

#include "app/program.h"
#include "hosts/headless/headless_run.h"
#include "session/key_script.h"
#include "screen/screen.h"

namespace veludra::testing {

ScenarioResult run_scenario(std::string_view keys, Language language) {
    HeadlessRun run = run_headless(parse_key_script(keys), [language](Screen& screen) {
        // Set before run_program starts, so that the choice already holds for the first text.
        screen.set_language(language);
        return run_program(screen);
    });
    return ScenarioResult{
        .surface = run.surface,
        .trace = std::move(run.trace),
        .program_ended = run.program_ended,
    };
}

}  // namespace veludra::testing
