// Runs the whole program through the headless host, as
// `veludra --headless --keys KEYS` would, and hands back what it left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/surface.h"
#include "screen/translation.h"

namespace veludra::testing {

struct ScenarioResult {
    Surface surface;                 // the screen when the run stopped
    std::vector<std::string> trace;  // one line per screen operation
    bool program_ended = false;      // end_program was called (else the keys ran out)
};

// KEYS as on the command line: blank-separated key tokens. Throws
// std::invalid_argument for an unknown token. The screen speaks `language`
// (--lang).
ScenarioResult run_scenario(std::string_view keys, Language language = Language::it);

}  // namespace veludra::testing
