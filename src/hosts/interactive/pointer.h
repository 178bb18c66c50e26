// Taps, clicks and pen touches, free of any platform: what each stands for
// where the pupil is, as keys the program reads or an action of the host's.
// The window turns its mouse events and the page its pointer events into a
// tap at a pixel of the 640 x 480 screen or a press of a key bar's button;
// from there on both give the same answers, and since what a tap gives is
// keys, a session driven by taps is recorded and replayed as those keys.
//
// Where the pupil is comes from the program: the menu says where its items
// are before every key it reads (Host::set_menu), a lesson says which keys
// it reads when it starts (Host::set_lesson_keys).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "hosts/interactive/host_words.h"
#include "session/keyboard.h"
#include "screen/host.h"

namespace veludra {

enum class Place { menu, construction, centres };

// The key bar's buttons.
enum class BarButton {
    up, down, start, quit, go_on, step, turn, menu, pause, resume, fullscreen, palette,
    back, forward,  // a step back through the session's keys and forward again
};

// What a host does extra, beyond keys and its reserved actions.
enum class HostExtra { none, next_palette };

struct PointerOutcome {
    std::vector<std::string> keys;  // for the program's queue, in order
    HostAction action = HostAction::none;
    HostExtra extra = HostExtra::none;
    friend bool operator==(const PointerOutcome&, const PointerOutcome&) = default;
};

// The space a lesson reads as "any key": every lesson goes on with it (the
// constructions' prompts, the centres' step), and none gives it a meaning
// of its own, as it does Esc and '-'.
inline const std::string go_on_key = " ";

class PointerRules {
public:
    // From the program.
    void menu(std::span<const int> item_rows, int highlighted);
    void lesson(LessonKeys keys);
    Place place() const { return place_; }

    // A tap at a pixel of the screen. keys_waiting: the program has keys
    // queued that it has not read yet; a tap on the menu then does nothing,
    // since the highlight it would count from is about to move.
    PointerOutcome tap(int x_px, int y_px, bool keys_waiting) const;

    // The buttons the bar shows here, left to right; while paused, "Riprendi"
    // in the place of "Pausa"; with steps, the step back and forward after
    // the place's own keys.
    std::vector<BarButton> bar(bool paused = false, bool steps = false) const;
    static PointerOutcome press(BarButton button);

private:
    Place place_ = Place::menu;
    std::vector<int> item_rows_;
    int highlighted_ = 0;
};

// What a button shows, and the name a screen reader gives it.
HostWord bar_label(BarButton button);
HostWord bar_name(BarButton button);
// The button's stable name, for a page's element ids ("up", "go-on"...).
std::string_view bar_id(BarButton button);

// The text row (1 to 30) at a pixel row of the screen: 16 pixels a row.
constexpr int text_row_at(int y_px) { return y_px / 16 + 1; }

}  // namespace veludra
