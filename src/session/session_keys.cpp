#include "session/session_keys.h"

namespace veludra {

void SessionKeys::read(const std::string& key, double waited_s) {
    if (!pressed_forward_.empty() && pressed_forward_.front() == key) {
        pressed_forward_.erase(pressed_forward_.begin());
    } else {
        forward_.clear();
        pressed_forward_.clear();
    }
    keys_.push_back(key);
    if (journal_ != nullptr) journal_->key_read(key, waited_s);
}

bool SessionKeys::step_back() {
    while (!pressed_forward_.empty()) {
        forward_.push_back(std::move(pressed_forward_.back()));
        pressed_forward_.pop_back();
    }
    if (keys_.empty()) return false;
    forward_.push_back(std::move(keys_.back()));
    keys_.pop_back();
    moments_.forget_after(keys_.size());
    if (journal_ != nullptr) journal_->stepped_back();
    return true;
}

std::optional<std::string> SessionKeys::step_forward() {
    if (forward_.empty()) return std::nullopt;
    std::string key = std::move(forward_.back());
    forward_.pop_back();
    pressed_forward_.push_back(key);
    return key;
}

void SessionKeys::mark() {
    if (journal_ != nullptr) journal_->marked();
}

}  // namespace veludra
