// The words a host shows over or beside the picture for a while, never in
// it: "paused" while the clock is held, where F12 put the picture, and a
// line of the keys to use at start and on entering a lesson. Kept here on
// the host's own clock (real microseconds), so that the window and the page
// show the same lines for the same times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/interactive/host_words.h"
#include "hosts/interactive/pointer.h"

namespace veludra {

class Notices {
public:
    // touch: the screen is driven by touch, and the hints speak of taps.
    explicit Notices(Language language = Language::it, bool touch = false) : language_(language), touch_(touch) {}

    static constexpr std::int64_t hint_us = 6'000'000;
    static constexpr std::int64_t note_us = 4'000'000;

    // The hint of the keys for the place, shown from now_us for hint_us.
    void show_hint(Place place, std::int64_t now_us);
    // A note (where a picture went) from now_us for note_us.
    void show_note(std::string text, std::int64_t now_us);
    void set_paused(bool paused) { paused_ = paused; }
    // The hints from now on speak of taps (touch) or of keys.
    void set_touch(bool touch) { touch_ = touch; }

    // What to show at now_us, top line first: the pause, the note, the hint.
    std::vector<std::string> lines(std::int64_t now_us) const;
    // The note alone, as a window's title shows it ("" when none).
    std::string note(std::int64_t now_us) const;
    // When the lines next change by themselves (a note or the hint ends);
    // nullopt when they do not.
    std::optional<std::int64_t> next_change_us(std::int64_t now_us) const;

private:
    Language language_;
    bool touch_;
    bool paused_ = false;
    std::string note_;
    std::int64_t note_until_us_ = 0;
    HostWord hint_ = HostWord::hint_menu;
    std::int64_t hint_until_us_ = 0;
};

HostWord hint_for(Place place, bool touch = false);

}  // namespace veludra
