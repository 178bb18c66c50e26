#include "hosts/headless/headless_host.h"

#include <utility>

namespace veludra {
namespace {

// The shown clock's sums are checked rather than left to wrap: the waits
// are bounded where a key file is read (an hour each), so this stops only a
// caller that passed an unbounded one.
void add_shown_ticks(std::int64_t& shown, std::int64_t ticks) {
    if (__builtin_add_overflow(shown, ticks, &shown)) {
        throw HostError("the run would show more time than its clock can count");
    }
}

}  // namespace

HeadlessHost::HeadlessHost(KeyList keys, std::int64_t start_tick)
    : keys_(std::move(keys)), script_(keys_), clock_(start_tick), shown_start_tick_(clock_.tick()) {}

void HeadlessHost::show(const Surface& surface) {
    surface_ = &surface;
    drawn_ = drawn_.united(surface.changed());
}

void HeadlessHost::take_frame() {
    if (frames_ == nullptr || surface_ == nullptr || drawn_.empty()) return;
    if (holding_) {
        held_.push_back({*surface_, drawn_, shown_ticks_});
    } else {
        frames_->frame(*surface_, drawn_, shown_ticks_);
    }
    drawn_ = {};
}

void HeadlessHost::hand_over_held_frames() {
    holding_ = false;
    if (frames_ != nullptr) {
        for (const HeldFrame& held : held_) frames_->frame(held.surface, held.changed, held.tick);
    }
    held_.clear();
}

void HeadlessHost::finish_frames(RunEnd end) {
    if (frames_ == nullptr) return;
    if (holding_ && end == RunEnd::program_ended) {
        held_.clear();
        frames_->end(left_lesson_at_);
    } else {
        hand_over_held_frames();
        take_frame();
        frames_->end(shown_ticks_);
    }
    frames_ = nullptr;
}

void HeadlessHost::set_caption(std::string_view caption) {
    if (!caption.empty()) {
        in_lesson_ = true;
        hand_over_held_frames();
        return;
    }
    if (!in_lesson_) return;
    in_lesson_ = false;
    // The lesson's last screen: its frame, then the menu's are held back.
    take_frame();
    if (surface_ != nullptr) last_lesson_ = *surface_;
    left_lesson_at_ = shown_ticks_;
    holding_ = true;
}

void HeadlessHost::keep_marked_screens() {
    while (next_mark_ < marks_.size() && marks_[next_mark_] <= script_.taken()) {
        // A moment passed without a poll (a lesson left at a clock reading)
        // is pictured at the next one.
        if (surface_ != nullptr) {
            if (on_mark_) {
                on_mark_(*surface_);
            } else {
                marked_.push_back(*surface_);
            }
        }
        ++next_mark_;
    }
}

std::string HeadlessHost::take_key() {
    clock_.key_polled();
    in_pause_ = false;
    pause_starting_ = false;
    keep_marked_screens();
    if (script_.used_up()) {
        take_frame();
        keys_ran_out_ = true;
        throw ProgramExit{0};
    }
    script_.leave_lesson_if_asked(clock_);
    const std::size_t taken = script_.taken();
    const std::int64_t wait_ticks =
        taken < key_waits_.size() && key_waits_[taken] >= 0 ? key_waits_[taken] : key_wait_ticks_;
    if (wait_ticks > 0) {
        take_frame();
        add_shown_ticks(shown_ticks_, wait_ticks);
    }
    return script_.take();
}

std::int32_t HeadlessHost::clock_hundredths() {
    clock_.count_reading();
    script_.leave_lesson_if_asked(clock_);
    take_frame();
    if (pause_starting_) {
        const std::int64_t start = shown_start_tick_ + shown_ticks_;
        add_shown_ticks(shown_ticks_, pause_end_tick(start, pause_hundredths_) - start);
        in_pause_ = true;
    } else if (!in_pause_) {
        ++shown_ticks_;
    }
    pause_starting_ = false;
    return clock_.read();
}

}  // namespace veludra
