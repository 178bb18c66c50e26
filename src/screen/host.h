// What the screen needs from the machine it runs on. A host is where pixels go
// and where keys, time and sound come from; it knows nothing of lessons.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/surface.h"

namespace veludra {

// Thrown to end the program: by end_program, or by a host whose window was
// closed or whose scripted keys ran out. Caught only by the command line.
struct ProgramExit {
    int status = 0;
};

// Thrown by a host from take_key or clock_hundredths when the teacher asks
// to leave the lesson at once (a reserved key, never one the lessons read).
// The menu catches it and shows itself again as after the lesson's own Esc;
// the host drops the keys that were waiting.
struct BackToMenu {};

// A failure at the edge of the program (no display, a file that cannot be
// written, a script that never lets the program wait): the command line prints
// its one-line message and exits with a non-zero status.
// Which keys go on in a lesson, for hosts that offer keys to tap: any key
// (the constructions), or any key to step and '-' to turn (the centres).
enum class LessonKeys { go_on, step_and_turn };

struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text as the screen writes it, with what a host needs to tell whether and
// how it can be seen: text cells are drawn on black, so letters in colour 0
// leave them blank, and a text in a colour unlike its neighbours' stands out
// (the menu's highlighted item).
struct PrintedText {
    int row = 1;
    int column = 1;
    std::string_view utf8;
    int colour = 15;  // of the letters, 0 to 15
    // How many times the screen was cleared before it: the texts written
    // before a clear are gone from the screen.
    std::int64_t clears = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Shows the surface as it stands now. Screen calls it whenever the program
    // is about to wait (a key poll, a clock reading, the end), and clears the
    // surface's changed box after each call: surface.changed() is what was
    // drawn since the call before. A host may drop frames that come faster
    // than its display can show them, keeping the union of their boxes.
    virtual void show(const Surface& surface) = 0;

    // Removes and returns the oldest waiting key as a key string (one
    // character, or the character 0 and a scan code), or "" when none waits.
    // With nothing waiting a host may first idle briefly (never longer than
    // a blink of the key prompt) so that a polling loop costs no CPU.
    virtual std::string take_key() = 0;

    // Time of day in hundredths of a second, 0 to 8639999, advancing in steps
    // of the 18.2 Hz tick (5 or 6 hundredths) and falling back to 0 at
    // midnight. A host may sleep until the next tick when read twice within one.
    virtual std::int32_t clock_hundredths() = 0;

    virtual void beep() = 0;

    // A pause begins: the next clock reading is its start, and the pause
    // lasts until the clock has moved on by `hundredths` from it. For hosts
    // that keep time as a window shows it; others ignore it.
    virtual void pause_started(long /*hundredths*/) {}

    // What the program shows now, in a few words ("" for the menu): a window
    // puts it in its title. Hosts without a title ignore it.
    virtual void set_caption(std::string_view /*caption*/) {}

    // The menu is waiting: the text rows of its items (1 to 30, in menu
    // order) and the one highlighted, for hosts that let a tap choose an
    // item. Called before every key the menu reads; others ignore it.
    virtual void set_menu(std::span<const int> /*item_rows*/, int /*highlighted*/) {}

    // A lesson starts, and these are the keys it reads.
    virtual void set_lesson_keys(LessonKeys /*keys*/) {}

    // The lesson that runs has read this many keys since it started or since
    // the last Esc it read (which takes every lesson back to its start or
    // out of it), told before each key poll of a lesson, for hosts that say
    // when a lesson has been seen to its end; others ignore it.
    virtual void lesson_progress(int /*keys_read*/) {}

    // Text just written to the text cells, for hosts that also hand the
    // screen's words to a screen reader. Called for every print_text and
    // print_number; others ignore it.
    virtual void text_printed(const PrintedText& /*text*/) {}
};

}  // namespace veludra
