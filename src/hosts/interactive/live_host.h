// The host with a pupil in front of it: one for the window and the page,
// over a Platform (platform.h) that only does what a platform must. It owns
// the interactive state and decides, once for every platform, what each
// input means where the pupil is:
//   - keys typed go to the program's 15-key queue (HostLoop), the reserved
//     keys act at once: full screen, F12's picture (a mark in a record),
//     pause, leaving the lesson, stepping back and forward, the link;
//   - taps and the key bar's buttons become keys or those same actions
//     through the pointer rules (pointer.h), so a session driven by taps is
//     recorded as the keys they stand for; a press's keys wait alone, and a
//     press made while they wait is dropped (HostLoop::push_press);
//   - the notices (paused, the picture's place, the hint of the keys) and
//     the bar's buttons, with the steps greyed when they have nothing to do;
//   - the colours of the room (the palette button), the title.
// Where an action has nothing to act on it does nothing and records
// nothing: at the menu there is no lesson to pause or leave, and once the
// program has ended (the page) only a key or the "start again" button
// starts it again.
//
// The platform hands its queued events to the inputs below only when the
// core asks for them, at the program's own waits: a clock reading or a key
// poll that waits (HostLoop), and wait_for_restart.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/interactive/host_loop.h"
#include "hosts/interactive/notices.h"
#include "hosts/interactive/platform.h"
#include "hosts/interactive/pointer.h"
#include "screen/host.h"
#include "session/keyboard.h"
#include "session/room_palette.h"
#include "session/steering.h"

namespace veludra {

struct LiveOptions {
    double speed = 1;  // the clock's pace
    Language language = Language::it;
    RoomPalette palette = RoomPalette::standard;
    // The keys the session has read, for stepping back and forward (none:
    // the steps do nothing).
    SessionKeys* session = nullptr;
    // The time of day the clock starts at (local time, by default).
    std::optional<std::int64_t> start_of_day_us;
    // The screen is driven by touch (a phone, a tablet): the hints speak of taps.
    bool touch = false;
};

class LiveHost final : public Host, private HostWaits {
public:
    LiveHost(Platform& platform, const LiveOptions& options);
    LiveHost(const LiveHost&) = delete;
    LiveHost& operator=(const LiveHost&) = delete;

    // Host.
    void show(const Surface& surface) override;
    std::string take_key() override;
    std::int32_t clock_hundredths() override;
    void beep() override { platform_.beep(); }
    void set_caption(std::string_view caption) override;
    void set_menu(std::span<const int> item_rows, int highlighted) override;
    void set_lesson_keys(LessonKeys keys) override;
    void lesson_progress(int keys_read) override { lesson_keys_read_ = keys_read; }
    void text_printed(const PrintedText& text) override { platform_.text_printed(text); }

    // The inputs, from the platform's events. repeat: the key is held down.
    void reserved(HostAction action, bool repeat = false);
    void typed(std::string key);
    // A tap at a pixel of the 640 x 480 screen.
    void tap(int x_px, int y_px);
    // A press of one of the bar's buttons; one not shown or greyed now
    // does nothing.
    void press(BarButton button);
    // What the latest input came by, for a platform that tells touch from a
    // keyboard and a mouse as they are used (a window on a touch monitor):
    // the hints after it speak of taps, or of keys.
    void input_by_touch(bool touch) { notices_.set_touch(touch); }
    // The "start again" button of a platform whose program has ended.
    void restart();

    // What to show over or beside the picture now.
    Overlays overlays() const;
    bool paused() const { return loop_.paused(); }
    Place place() const { return pointer_.place(); }
    // The lesson moves on by itself (an animation) rather than waiting for a key.
    bool animating() const { return animating_; }
    RoomPalette palette() const { return palette_; }
    Language language() const { return language_; }

    // After the program has ended: says so and waits for a key or the
    // "start again" button, then is ready to run it again.
    void wait_for_restart();

private:
    // HostWaits, for HostLoop.
    std::int64_t real_now_us() override { return platform_.real_now_us(); }
    void take_waiting_events() override;
    void present() override;
    void wait(std::optional<std::int64_t> until_us) override;
    void act_on_requests() override { platform_.act_on_requests(); }
    void paused_changed() override;
    void queue_full() override { platform_.beep(); }

    // The bar's buttons here, none once the program has ended.
    std::vector<BarEntry> bar() const;
    void act_on(const PointerOutcome& outcome);
    void save_picture();
    void next_palette();
    // Tells the platform the title when anything in it changed.
    void update_title();
    void set_animating(bool animating);

    Platform& platform_;
    const Language language_;
    SessionKeys* const session_;
    HostLoop loop_;
    PointerRules pointer_;
    bool place_known_ = false;
    Notices notices_;
    RoomPalette palette_;
    std::string caption_;
    int lesson_keys_read_ = 0;
    bool animating_ = false;
    bool ended_ = false;
    bool restart_ = false;
    struct ShownTitle {
        std::string caption;
        std::string note;
        bool paused = false;
        bool animating = false;
        friend bool operator==(const ShownTitle&, const ShownTitle&) = default;
    };
    std::optional<ShownTitle> title_;
};

}  // namespace veludra
