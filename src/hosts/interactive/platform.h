// What only a platform can do, under the interactive core
// (interactive_core.h): the window and the page each fill this in, and the
// core decides everything else. A platform's event handlers only queue
// what happened; the core asks for the queued events at its own waits
// (take_waiting_events, wait), and the platform hands each of them to the
// core's inputs there, never earlier.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/interactive/pointer.h"
#include "screen/host.h"
#include "screen/surface.h"
#include "screen/translation.h"
#include "session/key_list.h"
#include "session/room_palette.h"

namespace veludra {

// A button of the key bar, and whether it has anything to do now (a step
// back with no key read, a step forward with none taken back: greyed).
struct BarEntry {
    BarButton button = BarButton::up;
    bool enabled = true;
    friend bool operator==(const BarEntry&, const BarEntry&) = default;
};

// What a platform shows over or beside the picture, never in it.
struct Overlays {
    std::vector<BarEntry> bar;           // the buttons for where the pupil is, left to right
    std::vector<std::string> notices;    // top line first
    friend bool operator==(const Overlays&, const Overlays&) = default;
};

// What a title says beside the program's caption.
struct TitleState {
    bool paused = false;
    // A passing message (where a picture was saved) shown instead of the
    // keys; "" for none.
    std::string_view note;
    Language language = Language::it;  // the words', beside the caption
    // The lesson is moving on by itself (an animation), not waiting for a key.
    bool animating = false;
};

// Where the program stands, for a platform that says so beside the picture.
enum class ProgramState { running, paused, ended };

class Platform {
public:
    virtual ~Platform() = default;

    // Real microseconds on a steady clock; only differences matter.
    virtual std::int64_t real_now_us() = 0;
    // Hands the events that already wait to the core, without waiting.
    virtual void take_waiting_events() = 0;
    // Waits until an event comes or the real time until_us (none: no
    // limit), whichever is first, and hands the core what came.
    virtual void wait(std::optional<std::int64_t> until_us) = 0;
    // Throws what the platform itself must end with (a display lost);
    // called after every wait.
    virtual void act_on_requests() {}

    // The screen as drawn now; surface.changed() is what changed since the
    // call before (Host::show).
    virtual void show(const Surface& surface) = 0;
    // Puts what was shown and is not on the display yet there, with the
    // overlays; called before every wait.
    virtual void present(const Overlays& overlays) = 0;
    // The colours the picture is shown in changed: all of it again.
    virtual void set_palette(RoomPalette palette) = 0;

    virtual void toggle_fullscreen() = 0;
    // Saves the screen as shown; returns the note that says where it went,
    // or "" when the platform tells the pupil itself.
    virtual std::string save_picture() = 0;
    // The address of the moment the session's keys lead to; a platform
    // without addresses ignores it.
    virtual void copy_link(const KeyList& /*keys*/) {}
    virtual void beep() = 0;

    // caption as Host::set_caption had it ("" for the menu).
    virtual void set_title(std::string_view caption, const TitleState& state) = 0;
    virtual void state_changed(ProgramState /*state*/) {}
    // The lesson of this caption asks for a key, having read keys_read since
    // it started or since its last Esc (Host::lesson_progress), its picture
    // for them drawn: for a platform that tells when a lesson was seen to
    // its end.
    virtual void lesson_waits(std::string_view /*caption*/, int /*keys_read*/) {}
    // The screen's words as they are written, for a screen reader.
    virtual void text_printed(const PrintedText& /*text*/) {}
};

}  // namespace veludra
