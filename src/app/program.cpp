/*
 * Runs the menu over a fixed table of lessons until a ProgramExit carries out the status.
 */
#include "app/program.h"

#include "centres/centre_lessons.h"
#include "lessons/congruence_lessons.h"
#include "shell/menu.h"

namespace veludra {

int run_program(Screen& screen) {
    // Order matters: counting from 0, centroid_lesson sits at 4, its menu item.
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

}  // namespace veludra
