// The keys of a run without a pupil, played to the program in order: the
// headless host's script, and a replay's of a session's keys. Both leave a
// lesson by the same rule here, so that they take the same course.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "session/virtual_clock.h"

namespace veludra {

class KeyReplay {
public:
    // keys: key strings as read_key returns them, oldest first, with
    // back_to_menu_entry where a lesson is left at once; they must outlive
    // the replay.
    explicit KeyReplay(std::span<const std::string> keys) : keys_(keys) {}

    // Entries taken so far, a leave of the lesson counted.
    std::size_t taken() const { return next_; }
    std::size_t left() const { return keys_.size() - next_; }
    bool used_up() const { return next_ == keys_.size(); }

    // A lesson left at once is left at the next key poll or clock reading
    // after the key before it: with back_to_menu_entry next, takes it, tells
    // the clock (it counts as a key poll) and throws BackToMenu.
    void leave_lesson_if_asked(VirtualClock& clock);

    // The next key; there must be one left.
    const std::string& take() { return keys_[next_++]; }

private:
    std::span<const std::string> keys_;
    std::size_t next_ = 0;
};

}  // namespace veludra
