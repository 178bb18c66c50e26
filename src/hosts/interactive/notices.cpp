/*
 * Keeps one deadline for the note and one for the hint, and compares them with the time the caller
 * passes in. Nothing is cleared when it expires; it just stops being returned. A line is gone at
 * its deadline exactly, the moment next_change_us gives.
 */
#include "hosts/interactive/notices.h"

#include <algorithm>

namespace veludra {

HostWord hint_for(Place place, bool touch) {
    switch (place) {
        case Place::menu: return touch ? HostWord::hint_menu_touch : HostWord::hint_menu;
        case Place::construction: return touch ? HostWord::hint_lesson_touch : HostWord::hint_lesson;
        case Place::centres: return touch ? HostWord::hint_centres_touch : HostWord::hint_centres;
    }
    return HostWord::hint_menu;
}

void Notices::show_hint(Place place, std::int64_t now_us) {
    // The wording is fixed here: a later set_touch leaves a hint already showing as it is.
    hint_ = hint_for(place, touch_);
    hint_until_us_ = now_us + hint_us;
}

void Notices::show_note(std::string text, std::int64_t now_us) {
    note_ = std::move(text);
    note_until_us_ = now_us + note_us;
}

std::string Notices::note(std::int64_t now_us) const { return now_us < note_until_us_ ? note_ : std::string(); }

std::vector<std::string> Notices::lines(std::int64_t now_us) const {
    std::vector<std::string> shown;
    if (paused_) shown.emplace_back(host_word(HostWord::paused, language_));
    if (now_us < note_until_us_) shown.push_back(note_);
    if (now_us < hint_until_us_) shown.emplace_back(host_word(hint_, language_));
    return shown;
}

std::optional<std::int64_t> Notices::next_change_us(std::int64_t now_us) const {
    std::optional<std::int64_t> next;
    for (const std::int64_t until_us : {note_until_us_, hint_until_us_}) {
        // Past deadlines are skipped, or a waiting host would wake at once. With ends at 4 s and 6
        // s, the answer is 4 s at 1 s and 6 s at 4 s.
        if (until_us > now_us) next = std::min(next.value_or(until_us), until_us);
    }
    return next;
}

}  // namespace veludra
