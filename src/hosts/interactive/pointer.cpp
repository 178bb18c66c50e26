/*
 * Translates taps and bar buttons into outcomes (keys, a host action or an extra) without carrying
 * any of them out; that is left to the caller. The menu and lesson calls record where the pupil
 * is, and tap and bar answer from that record, so they are right only while the program keeps it
 * current. The functions at the end map each button to its words and its identifier.
 */
#include "hosts/interactive/pointer.h"

#include <cstdlib>

#include "screen/keys.h"
#include "screen/surface.h"

namespace veludra {

void PointerRules::menu(std::span<const int> item_rows, int highlighted) {
    place_ = Place::menu;
    // Copied, since the span only borrows the caller's rows. The highlight is an index into them,
    // counted from 0.
    item_rows_.assign(item_rows.begin(), item_rows.end());
    highlighted_ = highlighted;
}

void PointerRules::lesson(LessonKeys keys) {
    // The rows and highlight of the last menu stay behind, but tap returns before reading them in
    // a lesson.
    place_ = keys == LessonKeys::step_and_turn ? Place::centres : Place::construction;
}

PointerOutcome PointerRules::tap(int x_px, int y_px, bool keys_waiting) const {
    if (x_px < 0 || y_px < 0 || x_px >= Surface::width || y_px >= Surface::height) return {};
    if (place_ != Place::menu) return {{go_on_key}};
    // Keys still waiting may move the highlight, and the steps counted below from the old one
    // would then end on another item.
    if (keys_waiting) return {};
    // Each item's line reaches halfway to the rows of its neighbours, so that
    // the gap between two items belongs to both halves and a finger that
    // lands between the lines still chooses: from half a row above the
    // item's row to half a row below the row under it, when items are two
    // rows apart. A tap elsewhere (the title, below the last item) does
    // nothing, not even the beep a wrong key gives.
    for (std::size_t item = 0; item < item_rows_.size(); ++item) {
        // Rows count from 1 and are 16 pixels high. Row 5 fills pixels 64 to 79 and takes taps
        // from 56 to 87; an item on row 7 takes over at 88. Were items on adjacent rows, their
        // bands would overlap and the first would win.
        const int top_px = (item_rows_[item] - 1) * 16 - 8;
        const int bottom_px = item_rows_[item] * 16 + 8;
        if (y_px < top_px || y_px >= bottom_px) continue;
        // The tap becomes the keys that walk there: from item 1 to item 3 it is KeyDown twice,
        // then KeyEnter; from 3 to 1, KeyUp twice. A tap on the highlighted item is KeyEnter
        // alone.
        const int steps = int(item) - highlighted_;
        PointerOutcome outcome;
        outcome.keys.assign(std::size_t(std::abs(steps)), steps > 0 ? KeyDown : KeyUp);
        outcome.keys.push_back(KeyEnter);
        return outcome;
    }
    return {};
}

std::vector<BarButton> PointerRules::bar(bool paused, bool steps) const {
    using enum BarButton;
    // Pause and resume share one position, so the bar keeps its layout when the clock is held.
    // Inside this function the name menu means the button, not the method.
    const BarButton hold = paused ? resume : pause;
    std::vector<BarButton> own;
    switch (place_) {
        case Place::menu: own = {up, down, start, quit}; break;
        case Place::construction: own = {go_on, menu, hold}; break;
        case Place::centres: own = {step, turn, menu, hold}; break;
    }
    if (steps) own.insert(own.end(), {back, forward});
    own.insert(own.end(), {palette, fullscreen});
    return own;
}

// Looks neither at the place nor at whether the button is shown; LiveHost::press checks that
// against the bar before calling.
PointerOutcome PointerRules::press(BarButton button) {
    switch (button) {
        case BarButton::up: return {{KeyUp}};
        case BarButton::down: return {{KeyDown}};
        case BarButton::start: return {{KeyEnter}};
        case BarButton::quit: return {{KeyEsc}};
        case BarButton::go_on:
        case BarButton::step: return {{go_on_key}};
        case BarButton::turn: return {{"-"}};
        case BarButton::menu: return {{}, HostAction::back_to_menu};
        case BarButton::pause:
        // Both give the same action because the host toggles the pause.
        case BarButton::resume: return {{}, HostAction::pause};
        case BarButton::fullscreen: return {{}, HostAction::fullscreen};
        case BarButton::palette: return {{}, HostAction::none, HostExtra::next_palette};
        case BarButton::back: return {{}, HostAction::step_back};
        case BarButton::forward: return {{}, HostAction::step_forward};
    }
    return {};
}

HostWord bar_label(BarButton button) {
    switch (button) {
        case BarButton::up: return HostWord::bar_up;
        case BarButton::down: return HostWord::bar_down;
        case BarButton::start: return HostWord::bar_start;
        case BarButton::quit: return HostWord::bar_quit;
        case BarButton::go_on: return HostWord::bar_go_on;
        case BarButton::step: return HostWord::bar_step;
        case BarButton::turn: return HostWord::bar_turn;
        case BarButton::menu: return HostWord::bar_menu;
        case BarButton::pause: return HostWord::bar_pause;
        case BarButton::resume: return HostWord::bar_resume;
        case BarButton::fullscreen: return HostWord::bar_fullscreen;
        case BarButton::palette: return HostWord::bar_palette;
        case BarButton::back: return HostWord::bar_back;
        case BarButton::forward: return HostWord::bar_forward;
    }
    return HostWord::bar_name;
}

HostWord bar_name(BarButton button) {
    switch (button) {
        case BarButton::up: return HostWord::bar_up_name;
        case BarButton::down: return HostWord::bar_down_name;
        case BarButton::back: return HostWord::bar_back_name;
        case BarButton::forward: return HostWord::bar_forward_name;
        // Only the four buttons above have a name of their own; a button added later gets its
        // label here unless it is given a case.
        default: return bar_label(button);
    }
}

// The identifiers do not depend on the language. They are literals, so the returned view stays
// valid; a value outside the enum gives an empty one.
std::string_view bar_id(BarButton button) {
    switch (button) {
        case BarButton::up: return "up";
        case BarButton::down: return "down";
        case BarButton::start: return "start";
        case BarButton::quit: return "quit";
        case BarButton::go_on: return "go-on";
        case BarButton::step: return "step";
        case BarButton::turn: return "turn";
        case BarButton::menu: return "menu";
        case BarButton::pause: return "pause";
        case BarButton::resume: return "resume";
        case BarButton::fullscreen: return "fullscreen";
        case BarButton::palette: return "palette";
        case BarButton::back: return "back";
        case BarButton::forward: return "forward";
    }
    return {};
}

}  // namespace veludra
