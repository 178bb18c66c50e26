/*
 * Repeats one construction until Esc: the loop owns the screen, prompt and waits, and the two
 * callbacks only draw.
 */
#include "lessons/criterion_passes.h"

#include "screen/keys.h"
#include "shell/key_prompt.h"

namespace veludra {

void run_criterion_passes(Screen& screen, std::string_view heading,
                          const std::function<void()>& draw_given_data,
                          const std::function<void()>& build_triangle) {
    bool replaying = false;
    for (;;) {
        screen.clear_screen();
        // Set before draw_given_data runs, since the first criterion's callback prints its labels
        // without choosing a colour.
        screen.set_color(15);
        screen.locate(29, 1);
        screen.print_text(heading, LineEnd::no);
        draw_given_data();
        screen.locate(30, 40);
        screen.print_text("batti un tasto     (ESC per terminare)", LineEnd::no);
        // Once replaying is set, the wait after build_triangle is the loop's only exit.
        if (!replaying) {
            if (wait_any_key(screen) == KeyEsc) return;
            replaying = true;
        }
        build_triangle();
        if (wait_any_key(screen) == KeyEsc) return;
    }
}

}  // namespace veludra
