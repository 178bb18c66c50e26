// A replay is unseen and silent; where it reaches the live part of the
// session it hands the program over to the live host, which is then told
// what the replay kept of what it would have been told: the caption, where
// the program is, the whole screen as changed, and the screen's words.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/host.h"
#include "screen/surface.h"
#include "session/handed_over_words.h"

namespace veludra {

// Where the program is, as it told the host last: the menu's rows and
// highlight, or a lesson's keys.
struct PlaceOfProgram {
    std::vector<int> menu_rows;
    int highlighted = 0;
    std::optional<LessonKeys> lesson;  // set: in a lesson, not at the menu
    friend bool operator==(const PlaceOfProgram&, const PlaceOfProgram&) = default;
};

class HandOver {
public:
    // told_live: what the live host was last told of the program's place.
    // It is kept across the replays of one session: a step back that lands
    // where the live host already is tells it nothing, so a lesson's hint is
    // not shown again at every step.
    explicit HandOver(std::optional<PlaceOfProgram>& told_live) : told_live_(told_live) {}

    void set_caption(std::string_view caption) { caption_ = caption; }
    // Where the pupil is (the menu's items, or a lesson's keys), for a host
    // that turns taps into keys; the latest is handed over.
    void set_menu(std::span<const int> item_rows, int highlighted) {
        place_ = {std::vector<int>(item_rows.begin(), item_rows.end()), highlighted, std::nullopt};
    }
    void set_lesson_keys(LessonKeys keys) { place_ = {{}, 0, keys}; }
    // Tells the live host where the program is, unless it was told so last.
    void tell_place(Host& live);
    HandedOverWords& words() { return words_; }

    // Tells the live host all of it; shown is the screen as last shown
    // (null: nothing yet).
    void hand_over(Host& live, const Surface* shown);

private:
    std::optional<PlaceOfProgram>& told_live_;
    std::optional<PlaceOfProgram> place_;
    std::string caption_;
    HandedOverWords words_;
};

}  // namespace veludra
