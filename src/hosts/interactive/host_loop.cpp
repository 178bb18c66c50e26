#include "hosts/interactive/host_loop.h"

#include <cstddef>
#include <utility>

#include "session/keyboard.h"
#include "screen/host.h"

namespace veludra {

HostLoop::HostLoop(HostWaits& waits, std::int64_t start_of_day_us, double speed)
    : waits_(waits), clock_(start_of_day_us, waits.real_now_us(), speed) {}

void HostLoop::set_paused(bool paused) {
    if (paused == clock_.paused()) return;
    if (paused) {
        clock_.pause(waits_.real_now_us());
    } else {
        clock_.resume(waits_.real_now_us());
    }
    waits_.paused_changed();
}

void HostLoop::push_key(std::string key) {
    if (keys_.size() >= key_queue_size) {
        waits_.queue_full();
        return;
    }
    keys_.push_back(std::move(key));
}

void HostLoop::push_press(const std::vector<std::string>& keys) {
    if (keys.empty() || press_waits_ > 0 || keys_.size() + keys.size() > key_queue_size) return;
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    press_waits_ = keys_.size();
}

void HostLoop::step_back() {
    if (session_ != nullptr && steps_back_ < session_->keys().size()) ++steps_back_;
}

void HostLoop::step_forward() {
    if (session_ == nullptr) return;
    // A step back asked for and not taken yet is undone instead.
    if (steps_back_ > 0) {
        --steps_back_;
        return;
    }
    std::optional<std::string> key = session_->step_forward();
    if (!key) return;
    // After the keys earlier steps forward pressed, so that several come
    // back in the order they were first read; a lesson left at once among
    // them (back_to_menu_entry) is left once the keys before it are read,
    // and the keys after it are kept for the menu (between_waits).
    keys_.insert(keys_.begin() + std::ptrdiff_t(forwarded_), std::move(*key));
    ++forwarded_;
    if (press_waits_ > 0) ++press_waits_;
}

void HostLoop::forget_requests() {
    keys_.clear();
    forwarded_ = 0;
    press_waits_ = 0;
    leaving_ = false;
    steps_back_ = 0;
}

void HostLoop::between_waits() {
    for (;;) {
        waits_.act_on_requests();
        if (steps_back_ > 0) {
            const StepBack back{steps_back_};
            forget_requests();
            set_paused(false);
            throw back;
        }
        // A leave that steps forward pressed, now first: the keys they
        // pressed after it stay, the keys typed meanwhile go with it, as
        // they go with any leave.
        if (forwarded_ > 0 && keys_.front() == back_to_menu_entry) {
            keys_.pop_front();
            --forwarded_;
            keys_.resize(forwarded_);
            press_waits_ = 0;  // a press's keys came after those of the steps
            leaving_ = false;
            waits_.leaving_lesson();
            set_paused(false);
            throw BackToMenu{};
        }
        if (leaving_) {
            forget_requests();
            waits_.leaving_lesson();
            set_paused(false);
            throw BackToMenu{};
        }
        if (!clock_.paused()) return;
        waits_.present();
        waits_.wait(std::nullopt);
    }
}

std::string HostLoop::take_key() {
    waits_.take_waiting_events();
    between_waits();
    const bool found_waiting = !keys_.empty();
    if (!found_waiting) {
        const std::optional<std::int64_t> until_us =
            key_polls_.may_wait_without_limit() ? std::nullopt
                                                : std::optional<std::int64_t>(waits_.real_now_us() + key_wait_us);
        while (keys_.empty() && (!until_us || waits_.real_now_us() < *until_us)) {
            waits_.present();
            waits_.wait(until_us);
            between_waits();
        }
    }
    key_polls_.polled(!keys_.empty());
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    if (forwarded_ > 0) --forwarded_;
    if (press_waits_ > 0) --press_waits_;
    return key;
}

std::int32_t HostLoop::clock_hundredths() {
    // No events are taken here unless the reading waits: at most two
    // readings a tick go by without a wait, and every wait takes them.
    between_waits();
    key_polls_.clock_read();
    std::int64_t tick = tick_at(clock_.time_of_day_us(waits_.real_now_us()));
    if (readings_.must_wait_for_next_tick(tick)) {
        const std::int64_t waited_in = tick;
        while (tick == waited_in) {
            const std::int64_t now_us = waits_.real_now_us();
            waits_.present();
            waits_.wait(now_us + clock_.real_us_to_next_tick(now_us));
            between_waits();
            tick = tick_at(clock_.time_of_day_us(waits_.real_now_us()));
        }
    }
    readings_.record(tick);
    return hundredths_of_tick(tick);
}

}  // namespace veludra
