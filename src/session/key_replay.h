// The keys of a run without a pupil, played to the program in order: the
// headless host's script, and a replay's of a session's keys. Both leave a
// lesson by the same rule here, so that they take the same course.
#pragma once

#include <cstddef>
#include <string>

#include "session/key_list.h"
#include "session/virtual_clock.h"

namespace veludra {

class KeyReplay {
public:
    // keys: key strings as read_key returns them, oldest first, with
    // back_to_menu_entry where a lesson is left at once; they must outlive
    // the replay.
    explicit KeyReplay(const KeyList& keys) : KeyReplay(keys, 0, keys.size()) {}
    // The lead first (a few keys that bring the program to a place where
    // the keys from `from` on go on), then keys from `from` up to `to`.
    // Keys appended to the list after `to` are not played.
    KeyReplay(const KeyList& keys, std::size_t from, std::size_t to, KeyList lead = {})
        : lead_(std::move(lead)), keys_(keys), from_(from), length_(lead_.size() + (to - from)) {}
    // The keys are kept by reference: a list made for the call would be gone.
    explicit KeyReplay(KeyList&&) = delete;
    KeyReplay(KeyList&&, std::size_t, std::size_t, KeyList = {}) = delete;

    // Entries taken so far, the lead's and a leave of the lesson counted.
    std::size_t taken() const { return next_; }
    std::size_t left() const { return length_ - next_; }
    bool used_up() const { return next_ == length_; }
    std::size_t lead_size() const { return lead_.size(); }
    // A lesson left at once is left at the next key poll or clock reading
    // after the key before it: with back_to_menu_entry next, takes it, tells
    // the clock (it counts as a key poll) and throws BackToMenu.
    void leave_lesson_if_asked(VirtualClock& clock);
    // The next key; there must be one left.
    std::string take() {
        const std::size_t i = next_++;
        return i < lead_.size() ? lead_[i] : keys_[from_ + (i - lead_.size())];
    }

private:
    bool next_is(std::string_view key) const {
        return next_ < lead_.size() ? lead_.is(next_, key) : keys_.is(from_ + (next_ - lead_.size()), key);
    }

    KeyList lead_;
    const KeyList& keys_;
    std::size_t from_;
    std::size_t length_;
    std::size_t next_ = 0;
};

}  // namespace veludra
