#include "hosts/headless/headless_host.h"

#include <utility>

#include "hosts/common/keyboard.h"

namespace veludra {

HeadlessHost::HeadlessHost(std::vector<std::string> keys, std::int64_t start_tick)
    : keys_(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end())),
      tick_(((start_tick % ticks_per_day) + ticks_per_day) % ticks_per_day) {}

void HeadlessHost::show(const Surface& surface) {
    surface_ = &surface;
    drawn_ = drawn_.united(surface.changed());
}

void HeadlessHost::take_frame() {
    if (frames_ == nullptr || surface_ == nullptr || drawn_.empty()) return;
    frames_->frame(*surface_, drawn_, shown_ticks_);
    drawn_ = {};
}

void HeadlessHost::finish_frames() {
    if (frames_ == nullptr) return;
    take_frame();
    frames_->end(shown_ticks_);
    frames_ = nullptr;
}

void HeadlessHost::leave_lesson_if_asked() {
    if (keys_.empty() || keys_.front() != back_to_menu_entry) return;
    keys_.pop_front();
    ticks_since_poll_ = 0;
    throw BackToMenu{};
}

std::string HeadlessHost::take_key() {
    ticks_since_poll_ = 0;
    if (keys_.empty()) {
        take_frame();
        keys_ran_out_ = true;
        throw ProgramExit{0};
    }
    leave_lesson_if_asked();
    if (key_wait_ticks_ > 0) {
        take_frame();
        shown_ticks_ += key_wait_ticks_;
    }
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

std::int32_t HeadlessHost::clock_hundredths() {
    if (ticks_since_poll_ >= runaway_ticks) {
        throw HostError(
            "the program kept reading the clock for an hour of virtual time without "
            "reading a key; stopped");
    }
    ++ticks_since_poll_;
    leave_lesson_if_asked();
    take_frame();
    if (!pause_starting_) ++shown_ticks_;
    pause_starting_ = false;
    const std::int32_t now = hundredths_of_tick(tick_);
    tick_ = (tick_ + 1) % ticks_per_day;
    return now;
}

}  // namespace veludra
