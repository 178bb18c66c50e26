#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <memory>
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
        // The surface is copied, since the program may go on drawing on the one surface_ points
        // to.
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
    if (holding_ && end == RunEnd::program_ended && !before_first_lesson_) {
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
        if (before_first_lesson_) {
            before_first_lesson_ = false;
            held_.clear();
        }
        hand_over_held_frames();
        return;
    }
    if (!in_lesson_) return;
    in_lesson_ = false;
    // The lesson's last screen: its frame, then the menu's are held back.
    take_frame();
    if (surface_ != nullptr) {
        last_lesson_ = *surface_;
        leave_out_texts(*last_lesson_);
    }
    left_lesson_at_ = shown_ticks_;
    holding_ = true;
}

void HeadlessHost::keep_marked_screens() {
    while (next_mark_ < marks_.size() && marks_[next_mark_] <= script_.taken()) {
        // A moment passed without a poll (a lesson left at a clock reading)
        // is pictured at the next one.
        if (surface_ != nullptr) {
            if (on_mark_ && left_out_row_ == 0) {
                on_mark_(*surface_);
            } else if (on_mark_) {
                // A copy without the left-out texts, on the heap: a screen
                // is 300 KB.
                const auto kept = std::make_unique<Surface>(*surface_);
                leave_out_texts(*kept);
                on_mark_(*kept);
            } else {
                marked_.push_back(*surface_);
                leave_out_texts(marked_.back());
            }
        }
        ++next_mark_;
    }
}

void HeadlessHost::text_printed(const PrintedText& text) {
    if (left_out_row_ == 0) return;
    // A clear took every text with it; the first text after it tells.
    if (text.clears != left_out_clears_) {
        left_out_clears_ = text.clears;
        left_out_cells_ = {};
    }
    if (text.row != left_out_row_) return;
    int column = text.column - 1;
    for (const char c : text.utf8) {
        // A cell for each character: each byte that does not continue one.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        if (column >= 0 && column < int(left_out_cells_.size())) left_out_cells_[std::size_t(column)] = true;
        ++column;
    }
}

void HeadlessHost::leave_out_texts(Surface& surface) const {
    if (left_out_row_ == 0) return;
    constexpr int cell_width_px = 8;
    constexpr int cell_height_px = 16;
    const int top_px = (left_out_row_ - 1) * cell_height_px;
    for (std::size_t column = 0; column < left_out_cells_.size(); ++column) {
        if (!left_out_cells_[column]) continue;
        for (int y_px = top_px; y_px < top_px + cell_height_px; ++y_px) {
            std::fill_n(surface.row(y_px) + column * cell_width_px, cell_width_px, Colour{0});
        }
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
