// The page's entry point: the program on the browser's host. argv[1] is the
// page's query string ("?speed=8"), argv[2] the language page.js chose
// ("fr"), argv[3] "touch" on a touch screen. The program starts again each
// time it ends, in the same page, so main never returns.
#include <string_view>

#include "app/program.h"
#include "hosts/page/web_host.h"
#include "screen/screen.h"
#include "shell/menu.h"
#include "screen/translation.h"

int main(int argc, char** argv) {
    const veludra::Language language =
        (argc > 2 ? veludra::language_named(argv[2]) : std::nullopt).value_or(veludra::Language::it);
    std::vector<veludra::LessonOfMenu> lessons;
    for (std::size_t i = 0; i < veludra::lesson_captions.size(); ++i) {
        lessons.push_back({veludra::lesson_captions[i], veludra::lesson_keys_to_end[i]});
    }
    const bool touch = argc > 3 && std::string_view(argv[3]) == "touch";
    veludra::run_in_page(argc > 1 ? argv[1] : "", language, touch, veludra::steered_program(language),
                         std::move(lessons));
}
