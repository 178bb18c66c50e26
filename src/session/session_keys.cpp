/*
 * Moves keys between three lists so a session can go back and forward. step_back takes the last of
 * keys_ to forward_, step_forward moves it on to pressed_forward_, and read returns it to keys_
 * once the program takes it.
 */
#include "session/session_keys.h"

#include <algorithm>

namespace veludra {

void SessionKeys::read(const std::string& key, double waited_s) {
    if (!pressed_forward_.empty() && pressed_forward_.is(0, key)) {
        pressed_forward_.erase_front(1);
    } else {
        forward_.clear();
        pressed_forward_.clear();
    }
    keys_.push_back(key);
    if (journal_ != nullptr) journal_->key_read(key, waited_s);
}

bool SessionKeys::step_back() {
    // Newest first, so the oldest ends up last and is pressed next: pressed a, b over forward c
    // gives c, b, a.
    while (!pressed_forward_.empty()) {
        forward_.push_back_from(pressed_forward_, pressed_forward_.size() - 1);
        pressed_forward_.pop_back();
    }
    if (keys_.empty()) return false;
    forward_.push_back_from(keys_, keys_.size() - 1);
    keys_.pop_back();
    moments_.forget_after(keys_.size());
    while (!returns_.empty() && returns_.back().keys_read > keys_.size()) returns_.pop_back();
    if (journal_ != nullptr) journal_->stepped_back();
    return true;
}

std::optional<std::string> SessionKeys::step_forward() {
    if (forward_.empty()) return std::nullopt;
    std::string key = forward_.back();
    forward_.pop_back();
    pressed_forward_.push_back(key);
    return key;
}

void SessionKeys::mark() {
    if (journal_ != nullptr) journal_->marked();
}

void SessionKeys::keep_lesson_return(LessonReturn back) {
    // A replay meets old returns again; skipping them keeps the list strictly ascending, as the
    // search in lesson_return_by needs.
    if (!returns_.empty() && returns_.back().keys_read >= back.keys_read) return;
    returns_.push_back(back);
}

const LessonReturn* SessionKeys::lesson_return_by(std::size_t keys) const {
    // With returns at 3 and 7, keys 7 finds the one at 7, 5 the one at 3, and 2 none.
    const auto after = std::upper_bound(returns_.begin(), returns_.end(), keys,
                                        [](std::size_t k, const LessonReturn& back) { return k < back.keys_read; });
    return after == returns_.begin() ? nullptr : &*(after - 1);
}

}  // namespace veludra
