// The host of a scripted run: keys come from a list given at the start, time
// from a virtual clock that moves on one tick at every reading, and nothing
// is shown or sounded. The run stops at the first key poll that finds the
// list empty, since the program is then waiting for a pupil who is not there.
// The keys and the clock are played as a replay of a session plays them
// (session/key_replay.h, session/virtual_clock.h), so that a step back lands
// where a headless run of the same keys stops.
//
// Frames: with a FrameSink, the host hands it the screen each time the
// program waits (a clock reading, or the key poll that finds no key and ends
// the run) with something drawn since the last frame, and once more when the
// run ends. A key poll that finds its key is no wait: a key prompt's marker
// is drawn and wiped at once, so it never blinks in the frames, and shows
// only in a last frame where the run stops at a prompt. A key read can be
// given a time of its own (set_key_wait_ticks), as if the pupil had looked
// at the screen that long before pressing it; it is then a wait, with a
// frame of its own, and a prompt's marker shows lit for that time, steady:
// it is wiped before the next wait, so it never blinks in the frames.
//
// A frame's time is counted on a clock of its own, the shown clock, at the
// pace a window shows: the window answers the reading that starts a pause
// in the tick that ended the pause before (see TickReadings), where this
// host's clock moves on at every reading. Each pause starting a tick later
// here shifts which of its readings cross a hundredth, so the program's
// ticks cannot be the shown ones, not even less one tick a pause. The screen
// tells the host where a pause starts and how long it is (pause_started):
// the shown clock then moves on at once to where the window's pause from
// the shown tick would end (pause_end_tick), and the pause's other readings
// take no shown time. Both clocks start at the same tick. A reading outside
// a pause (after a key poll, before the next pause) moves the shown clock
// on one tick, as a window's reading that waits for the next tick would.
//
// What a replay of a recorded session needs (session/key_script.h): each key
// may have a wait of its own (set_key_waits: the time the class looked at
// the screen before it), a marked moment's screen is kept (set_marks: the
// screen at the first key poll after that many keys), and so is the last
// screen that showed a lesson, taken when the program leaves the lesson
// (set_caption with "" after a lesson's caption). Frames made after the
// last lesson was left are held back: a lesson started again hands them
// over, a run that stops for want of keys too, and a program that ends
// drops them, so that its GIF ends on the last lesson screen. The frames
// before the first lesson can be held back the same way
// (start_frames_at_first_lesson): the first lesson drops them, and a run
// that never reaches a lesson hands them over after all.
//
// For a worksheet, the texts of one row (the key prompt's line) can be left
// out of the screens kept for pictures (leave_out_text_row): the host keeps
// which cells of that row hold a text written since the last clear, and
// blanks them in the copies, as they are before a text is written there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/frame_sink.h"
#include "screen/host.h"
#include "session/key_list.h"
#include "session/key_replay.h"
#include "session/tick_clock.h"
#include "session/virtual_clock.h"

namespace veludra {

class HeadlessHost final : public Host {
public:
    // The PC's clock, as every host counts it (session/tick_clock.h).
    static constexpr std::int64_t ticks_per_day = veludra::ticks_per_day;
    static constexpr std::int64_t hundredths_per_day = veludra::hundredths_per_day;
    // 08:00, and the virtual hour after which a program spins (virtual_clock.h).
    static constexpr std::int64_t default_start_tick = virtual_start_tick;
    static constexpr std::int64_t runaway_ticks = veludra::runaway_ticks;

    // keys: key strings as read_key returns them, oldest first. start_tick is
    // taken modulo ticks_per_day.
    explicit HeadlessHost(KeyList keys,
                          std::int64_t start_tick = default_start_tick);
    // The script reads the host's own keys.
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Keeps what was drawn for the next frame.
    void show(const Surface& surface) override;

    // The next scripted key. With none left, throws ProgramExit{0}; with
    // back_to_menu_entry next, takes it and throws BackToMenu.
    std::string take_key() override;

    // The time of the current tick, then moves on one tick (wrapping at
    // midnight). Throws HostError once runaway_ticks readings have passed
    // without a key poll, and BackToMenu as take_key does.
    std::int32_t clock_hundredths() override;

    void beep() override { ++beeps_; }

    // The time of day of a tick, in hundredths: floor(tick * 8640000 / 1573040).
    static std::int32_t hundredths_of_tick(std::int64_t tick) { return veludra::hundredths_of_tick(tick); }

    // Frames go to the sink from now on (none when null).
    void set_frame_sink(FrameSink* sink) { frames_ = sink; }
    // Each key read shows the screen this long first (0, the default: none).
    void set_key_wait_ticks(std::int64_t ticks) { key_wait_ticks_ = ticks; }
    // The same for each key in turn (key_waits[i] for the i-th entry of the
    // keys, a leave of the lesson counted too); a negative wait, or a key
    // beyond the list, takes set_key_wait_ticks's. The list must outlive
    // the run.
    void set_key_waits(std::span<const std::int32_t> ticks) { key_waits_ = ticks; }
    // The moments whose screens are kept: how many keys had been read, in
    // ascending order.
    // With on_mark, each marked screen goes to it when it is reached and is
    // not kept.
    void set_marks(std::vector<std::size_t> marks, std::function<void(const Surface&)> on_mark = {}) {
        marks_ = std::move(marks);
        on_mark_ = std::move(on_mark);
    }
    // The screens of the marked moments that the run reached, in order
    // (none when they went to on_mark).
    const std::vector<Surface>& marked_screens() const { return marked_; }
    // The screen when the program last left a lesson, if it did.
    const std::optional<Surface>& last_lesson_screen() const { return last_lesson_; }
    // Frames from the first lesson's screen on (see above).
    void start_frames_at_first_lesson() { before_first_lesson_ = holding_ = true; }
    // The texts of this text row (1 to 30) are left out of the marked
    // screens and the last lesson's screen, and out of the screens given to
    // leave_out_texts.
    void leave_out_text_row(int row) { left_out_row_ = row; }
    // Blanks the cells of that row which hold a text now.
    void leave_out_texts(Surface& surface) const;
    void text_printed(const PrintedText& text) override;
    bool in_lesson() const { return in_lesson_; }
    void set_caption(std::string_view caption) override;
    // The next clock reading starts a pause of `hundredths`: the shown
    // clock moves on by the window's length of it there.
    void pause_started(long hundredths) override {
        pause_starting_ = true;
        pause_hundredths_ = hundredths;
    }
    // Hands over the last frame, if anything was drawn after the one before,
    // and ends the sink's run. For the run's end, however it came; with
    // RunEnd::program_ended, the frames after the last lesson are dropped.
    enum class RunEnd { keys_ran_out, program_ended };
    void finish_frames(RunEnd end = RunEnd::keys_ran_out);
    // Ticks of the shown clock since the start.
    std::int64_t shown_ticks() const { return shown_ticks_; }

    int beeps() const { return beeps_; }
    std::size_t keys_left() const { return script_.left(); }
    // True once a poll found the list empty (the run stopped for want of keys).
    bool keys_ran_out() const { return keys_ran_out_; }

private:
    void keep_marked_screens();
    struct HeldFrame {
        Surface surface;
        PixelBox changed;
        std::int64_t tick;
    };
    void hand_over_held_frames();

    std::span<const std::int32_t> key_waits_;
    std::vector<std::size_t> marks_;
    std::size_t next_mark_ = 0;
    std::vector<Surface> marked_;
    std::function<void(const Surface&)> on_mark_;
    std::optional<Surface> last_lesson_;
    bool in_lesson_ = false;
    bool holding_ = false;  // frames after a lesson was left, held back
    bool before_first_lesson_ = false;  // and those before the first, when asked
    int left_out_row_ = 0;  // none
    std::array<bool, 80> left_out_cells_{};  // of that row, those a text holds
    std::int64_t left_out_clears_ = 0;
    std::vector<HeldFrame> held_;
    std::int64_t left_lesson_at_ = 0;

    const KeyList keys_;
    KeyReplay script_;
    VirtualClock clock_;
    int beeps_ = 0;
    bool keys_ran_out_ = false;

    void take_frame();

    FrameSink* frames_ = nullptr;
    const Surface* surface_ = nullptr;
    PixelBox drawn_;  // since the last frame
    std::int64_t shown_start_tick_;  // the tick of day the shown clock starts at
    std::int64_t shown_ticks_ = 0;
    std::int64_t key_wait_ticks_ = 0;
    bool pause_starting_ = false;
    long pause_hundredths_ = 0;
    bool in_pause_ = false;  // since a pause's start, until the next key poll
};

}  // namespace veludra
