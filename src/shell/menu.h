#pragma once

#include <array>
#include <string_view>

#include "screen/screen.h"

namespace veludra {

using LessonProcedure = void (*)(Screen&);

// The procedures behind menu items 0 to 5, in menu order.
using LessonTable = std::array<LessonProcedure, 6>;

inline constexpr std::array<std::string_view, 7> menu_items{
    " Costruzione - Dati i 3 lati ",
    " Costruzione - Dati 2 lati e l'angolo compreso ",
    " Costruzione - Dato 1 lato e gli angoli adiacenti ",
    " Costruzione - Dati 3 angoli ",
    " Variazione del Baricento al variare dei lati ",
    " Variazione dell' Ortocentro al variare degli angoli ",
    " Fine dei giochi con i triangoli ",
};

// A few words for each lesson, in menu order, for a window's title.
inline constexpr std::array<std::string_view, 6> lesson_captions{
    "3° criterio", "1° criterio", "2° criterio", "3 angoli", "baricentro", "ortocentro",
};

// The keys each lesson reads, in menu order.
inline constexpr std::array<LessonKeys, 6> lesson_keys{
    LessonKeys::go_on, LessonKeys::go_on, LessonKeys::go_on, LessonKeys::go_on,
    LessonKeys::step_and_turn, LessonKeys::step_and_turn,
};

// How many keys each lesson reads (since it started, or since an Esc that
// took it back to its start) before it waits on its last new picture, in
// menu order: the lesson has then been seen to its end. The constructions
// build their triangle at the key after the given data; the three angles
// show their first triangle at the second key (the keys after it draw the
// same triangle at other sizes); the centres' apex takes fifty steps of a
// key each, the walk's own measure (from its first place at x = 150 to
// x = 525, apex_walk.cpp).
inline constexpr std::array<int, 6> lesson_keys_to_end{1, 1, 1, 2, 50, 50};

// The program's outermost loop: selects the screen, draws the menu and runs
// the chosen lessons until Esc or the last item ends the program. A lesson
// left at once (BackToMenu from the host) returns to the menu as its own Esc
// does, with its item highlighted.
[[noreturn]] void main_menu(Screen& screen, const LessonTable& lessons);

}  // namespace veludra
