// Every word the hosts show of their own, beside the picture or over it: the
// key bar's labels and the names a screen reader gives its buttons, the
// notices, the hints. One table, so that a catalogue can replace them all
// in one place; the lessons' own texts are not here.
#pragma once

#include <string_view>

#include "screen/translation.h"

namespace veludra {

enum class HostWord {
    // The key bar: what each button shows, then the name it is read by.
    bar_up, bar_up_name,
    bar_down, bar_down_name,
    bar_start, bar_quit,
    bar_go_on, bar_menu, bar_pause, bar_resume,
    bar_step, bar_turn,
    bar_fullscreen, bar_palette, bar_hide, bar_show,
    bar_back, bar_back_name,        // a step back (Page Up, Ctrl+Z)
    bar_forward, bar_forward_name,  // and forward again (Ctrl+Y)
    bar_name,  // the bar as a whole
    // Notices beside the picture (over it only where nothing else can hold them).
    paused,
    screen_saved_in,      // followed by the file's name
    screen_not_saved_in,  // followed by the folder, ": " and the reason
    hint_menu,
    hint_lesson,
    hint_centres,
    // The same for a screen driven by touch: taps and the bar's buttons, not keys.
    hint_menu_touch,
    hint_lesson_touch,
    hint_centres_touch,
    title_animating,  // the window's title during an animation, after the lesson's name
    // The palettes, as the bar's button names them.
    palette_standard, palette_projector, palette_paper,
    // The page, on a phone held upright.
    turn_the_phone,
};

// The words, as UTF-8, in Italian or from the catalogues (msgctxt "host")
// in the host's language; all of them exist in code page 437, so that the
// window can draw them with the screen's font.
std::string_view host_word(HostWord word, Language language = Language::it);

}  // namespace veludra
