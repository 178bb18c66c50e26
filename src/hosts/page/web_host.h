// The pupil's program in a browser tab: the screen on the page's canvas, the
// live host (hosts/interactive/live_host.h) over the page's platform.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "hosts/page/page_rules.h"
#include "session/steering.h"
#include "screen/host.h"
#include "screen/translation.h"

namespace veludra {

// Runs program on the page's host, and again from the start each time it
// ends, once the pupil asks for it; never returns. query is the page's query
// string ("?speed=8&keys=enter+x"): the program opens at the moment its
// keys lead to (session/steering.h), or at the menu with a note on the
// page when a key is unknown. language is the page's, for the words said to
// screen readers. lessons are the menu's, by which the page's script is told
// where the program is and which lesson was seen to its end. touch: the page
// is on a touch screen, where the hints speak of taps rather than keys.
[[noreturn]] void run_in_page(std::string_view query, Language language, bool touch,
                              const SteeredProgram& program, std::vector<LessonOfMenu> lessons);

}  // namespace veludra
