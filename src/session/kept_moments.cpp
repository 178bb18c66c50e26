/*
 * Lets a replay start from a kept picture instead of drawing from the first key. latest_passed_by
 * picks the moment, start_from holds back the drawing, and at_key_poll gives the screen the
 * picture on reaching that key count, then goes on keeping new ones.
 */
#include "session/kept_moments.h"

#include <algorithm>
#include <limits>

#include "session/keyboard.h"

namespace veludra {

bool KeptMoments::wants(std::size_t keys_read) const {
    if (keys_read == 0 || keys_read % snapshot_every != 0) return false;
    // With 512 kept last, 512 again is refused and 768 is wanted, so the list stays in ascending
    // order.
    return moments_.empty() || moments_.back().keys_read < keys_read;
}

void KeptMoments::keep(std::size_t keys_read, const Surface& surface) {
    if (!wants(keys_read)) return;
    if (moments_.size() == kept_snapshots) moments_.erase(moments_.begin());
    moments_.push_back({keys_read, std::make_unique<Surface>(surface)});
}

const KeptMoment* KeptMoments::latest_passed_by(const KeyList& replay) const {
    for (auto kept = moments_.rbegin(); kept != moments_.rend(); ++kept) {
        if (kept->keys_read > replay.size()) continue;
        // A replay that ends exactly at the moment has no entry there to look at, hence the size
        // test before is().
        if (kept->keys_read < replay.size() && replay.is(kept->keys_read, back_to_menu_entry)) continue;
        return &*kept;
    }
    return nullptr;
}

void KeptMoments::forget_after(std::size_t keys_read) {
    std::erase_if(moments_, [&](const KeptMoment& kept) { return kept.keys_read > keys_read; });
}

void RunMoments::start_from(const KeptMoment& moment) {
    screen_.draw_from_clear(std::numeric_limits<std::int64_t>::max());
    start_ = &moment;
}

void RunMoments::at_key_poll(std::size_t keys_read, const Surface* shown) {
    if (polled_at_ == keys_read) return;
    polled_at_ = keys_read;
    if (start_ != nullptr && start_->keys_read == keys_read) {
        screen_.draw_from(*start_->surface);
        // Let go before the keep below, which can shift or erase the moment pointed to.
        start_ = nullptr;
    }
    if (shown != nullptr && screen_.drawing() && kept_.wants(keys_read)) kept_.keep(keys_read, *shown);
}

}  // namespace veludra
