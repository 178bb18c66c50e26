/*
 * Runs the menu over a fixed table of lessons until a ProgramExit exception carries the exit
 * status out, and packages that run for a session as a callable that sets the language first, plus
 * the keys leading back from a lesson.
 */
#include "app/program.h"

#include "centres/centre_lessons.h"
#include "lessons/congruence_lessons.h"
#include "screen/keys.h"
#include "session/keyboard.h"
#include "shell/menu.h"

namespace veludra {

int run_program(Screen& screen) {
    static constexpr LessonTable lessons{
        third_criterion_lesson, first_criterion_lesson, second_criterion_lesson,
        three_angles_lesson,    centroid_lesson,        orthocentre_lesson,
    };
    try {
        main_menu(screen, lessons);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

KeyList keys_back_from_lesson(int item) {
    KeyList keys;
    // Item 0 needs no Down; item 2 gives Down, Down, Enter, back_to_menu_entry.
    for (int i = 0; i < item; ++i) keys.push_back(KeyDown);
    keys.push_back(KeyEnter);
    keys.push_back(back_to_menu_entry);
    return keys;
}

SteeredProgram steered_program(Language language) {
    return {[language](Screen& screen) {
                screen.set_language(language);
                return run_program(screen);
            },
            keys_back_from_lesson};
}

}  // namespace veludra
