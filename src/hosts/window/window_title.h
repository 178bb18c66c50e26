// The window's title: what is shown and the keys that matter there, in
// Italian like the lessons' own words, so that a teacher in front of a class
// can read from the title bar how to pause, leave and fill the screen.
#pragma once

#include <string>
#include <string_view>

#include "hosts/interactive/platform.h"
#include "screen/translation.h"

namespace veludra {


// caption: what the program shows ("" for the menu, "3° criterio" for a
// lesson), as Host::set_caption received it (already in the language).
// The words below are Italian's; in another language, their translations.
//   menu:    "Veludra: Esc fine, F11 schermo intero"
//   lesson:  "Veludra: 3° criterio, Esc menu, Pause pausa, F11 schermo intero"
//   moving:  "Veludra: 3° criterio, Maiusc+Esc o Menu esce subito, Pause pausa"
//   paused:  "Veludra: 3° criterio in pausa, Pause riprende"
//   a note:  "Veludra: 3° criterio, NOTE"
std::string window_title(std::string_view caption, const TitleState& state);

}  // namespace veludra
