#include "session/steering.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "session/key_replay.h"
#include "session/keyboard.h"
#include "session/virtual_clock.h"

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
    std::erase_if(snapshots_, [&](const Snapshot& kept) { return kept.keys_read > keys_.size(); });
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

bool SessionKeys::wants_snapshot(std::size_t keys_read) const {
    if (keys_read == 0 || keys_read % snapshot_every != 0) return false;
    return snapshots_.empty() || snapshots_.back().keys_read < keys_read;
}

void SessionKeys::keep_snapshot(std::size_t keys_read, const Surface& surface) {
    if (!wants_snapshot(keys_read)) return;
    if (snapshots_.size() == kept_snapshots) snapshots_.erase(snapshots_.begin());
    snapshots_.push_back({keys_read, std::make_unique<Surface>(surface)});
}

const SessionKeys::Snapshot* SessionKeys::snapshot_for(const std::vector<std::string>& replay) const {
    for (auto kept = snapshots_.rbegin(); kept != snapshots_.rend(); ++kept) {
        if (kept->keys_read > replay.size()) continue;
        if (kept->keys_read < replay.size() && replay[kept->keys_read] == back_to_menu_entry) continue;
        return &*kept;
    }
    return nullptr;
}

void SessionKeys::mark() {
    if (journal_ != nullptr) journal_->marked();
}

namespace {

// Thrown where the counting pass stops: its replayed keys are used up.
struct ReplayDone {};

enum class Pass {
    count,  // draws nothing, shows nothing, stops where the keys run out
    play,   // then hands over to the live host
};

// The host of one run of the program in a session: the replayed keys on a
// virtual clock, unseen and silent, then (Pass::play) the live host, whose
// keys it tells the session.
class SteeredHost final : public Host {
public:
    SteeredHost(Host& live, SessionKeys& session, const std::vector<std::string>& replay, Pass pass,
                const RealClock& real_now_us)
        : live_(live), session_(session), replay_(replay), pass_(pass), real_now_us_(real_now_us) {}

    // The screen whose pixels a replay takes from a kept moment, and the
    // moment (the replay's first key poll after that many keys).
    void restore_at(Screen& screen, const SessionKeys::Snapshot& moment) {
        screen_ = &screen;
        restore_ = &moment;
    }
    // Where kept moments come from: the screen whether it draws.
    void keep_moments_of(const Screen& screen) { drawing_screen_ = &screen; }

    void show(const Surface& surface) override {
        surface_ = &surface;
        if (is_live_) live_.show(surface);
    }

    std::string take_key() override {
        at_key_poll(is_live_ ? session_.keys().size() : replay_.taken());
        if (!is_live_) {
            clock_.key_polled();
            if (replay_.used_up()) {
                hand_over();
            } else {
                replay_.leave_lesson_if_asked(clock_);
                return replay_.take();
            }
        }
        // The lesson waits from the start of the first poll that finds no key.
        std::optional<std::int64_t> poll_started_us;
        if (real_now_us_) poll_started_us = real_now_us_();
        std::string key;
        try {
            key = live_.take_key();
        } catch (const BackToMenu&) {
            read(back_to_menu_entry, poll_started_us);
            throw;
        }
        if (key.empty()) {
            if (!waiting_since_us_) waiting_since_us_ = poll_started_us;
        } else {
            read(key, poll_started_us);
        }
        return key;
    }

    std::int32_t clock_hundredths() override {
        if (is_live_) {
            try {
                return live_.clock_hundredths();
            } catch (const BackToMenu&) {
                read(back_to_menu_entry, std::nullopt);
                throw;
            }
        }
        clock_.count_reading();
        replay_.leave_lesson_if_asked(clock_);
        return clock_.read();
    }

    void beep() override {
        if (is_live_) live_.beep();
    }
    void pause_started(long hundredths) override {
        if (is_live_) live_.pause_started(hundredths);
    }
    void set_caption(std::string_view caption) override {
        if (is_live_) {
            live_.set_caption(caption);
        } else {
            caption_ = caption;
        }
    }
    // Where the program is, as it told the host last (the menu's rows and
    // highlight, or a lesson's keys). What the live host was last told of it
    // is kept across the replays of one session: a step back that lands
    // where the live host already is tells it nothing, so a lesson's hint is
    // not shown again at every step.
    struct PlaceOfProgram {
        std::vector<int> menu_rows;
        int highlighted = 0;
        std::optional<LessonKeys> lesson;  // set: in a lesson, not at the menu
        friend bool operator==(const PlaceOfProgram&, const PlaceOfProgram&) = default;
    };
    void share_told_place(std::optional<PlaceOfProgram>* told) { told_live_ = told; }

    // Where the pupil is (the menu's items, or a lesson's keys), for a host
    // that turns taps into keys: live, as it comes; in a replay, the latest,
    // handed over with the screen.
    void set_menu(std::span<const int> item_rows, int highlighted) override {
        place_ = {std::vector<int>(item_rows.begin(), item_rows.end()), highlighted, std::nullopt};
        if (is_live_) tell_place();
    }
    void set_lesson_keys(LessonKeys keys) override {
        place_ = {{}, 0, keys};
        if (is_live_) tell_place();
    }
    // The words of the screen, for a screen reader: live, as they come; in
    // a replay, the latest at each cell since the last clear of the screen,
    // handed over with the screen.
    void text_printed(const PrintedText& text) override {
        if (is_live_) {
            live_.text_printed(text);
            return;
        }
        const int row = text.row;
        const int column = text.column;
        if (pass_ != Pass::play || drawing_screen_ == nullptr || row < 1 || row > Screen::rows || column < 1 ||
            column > Screen::columns) {
            return;
        }
        if (!words_) words_ = std::make_unique<Words>();
        Words& words = *words_;
        if (words.clears != drawing_screen_->clears()) {
            for (const std::size_t cell : words.used) words.when[cell] = 0;
            words.used.clear();
            words.clears = drawing_screen_->clears();
        }
        const std::size_t cell = std::size_t(row - 1) * Screen::columns + std::size_t(column - 1);
        if (words.when[cell] == 0) words.used.push_back(cell);
        words.at[cell].assign(text.utf8);
        words.colour[cell] = text.colour;
        words.when[cell] = ++words.written;
    }

private:
    void tell_place() {
        if (!place_ || *told_live_ == place_) return;
        *told_live_ = place_;
        if (place_->lesson) {
            live_.set_lesson_keys(*place_->lesson);
        } else {
            live_.set_menu(place_->menu_rows, place_->highlighted);
        }
    }

    // At the first key poll after keys_read entries: the picture of the
    // moment is taken (a replay that reaches its kept moment) or kept.
    void at_key_poll(std::size_t keys_read) {
        if (polled_at_ == keys_read) return;
        polled_at_ = keys_read;
        if (restore_ != nullptr && restore_->keys_read == keys_read) {
            screen_->draw_from(*restore_->surface);
            restore_ = nullptr;
        }
        if (pass_ == Pass::play && surface_ != nullptr && drawing_screen_ != nullptr && drawing_screen_->drawing() &&
            session_.wants_snapshot(keys_read)) {
            session_.keep_snapshot(keys_read, *surface_);
        }
    }

    void hand_over() {
        if (pass_ == Pass::count) throw ReplayDone{};
        is_live_ = true;
        live_.set_caption(caption_);
        if (place_) tell_place();
        if (surface_ != nullptr) {
            // Nothing was shown during the replay: the live host gets the
            // whole screen as changed.
            Surface whole = *surface_;
            whole.mark_changed({0, 0, Surface::width, Surface::height});
            live_.show(whole);
        }
        if (words_) {
            std::vector<std::size_t> cells = words_->used;
            std::sort(cells.begin(), cells.end(),
                      [&](std::size_t a, std::size_t b) { return words_->when[a] < words_->when[b]; });
            for (const std::size_t cell : cells) {
                live_.text_printed({int(cell / Screen::columns) + 1, int(cell % Screen::columns) + 1, words_->at[cell],
                                    words_->colour[cell], words_->clears});
            }
            words_.reset();
        }
    }

    // The session reads the key, after the lesson waited from the first
    // empty poll since the last key, or from the start of this poll.
    void read(const std::string& key, std::optional<std::int64_t> poll_started_us) {
        const std::optional<std::int64_t> since_us = waiting_since_us_ ? waiting_since_us_ : poll_started_us;
        double waited_s = 0;
        if (since_us && real_now_us_) waited_s = double(real_now_us_() - *since_us) / 1e6;
        waiting_since_us_.reset();
        session_.read(key, waited_s);
    }

    Host& live_;
    SessionKeys& session_;
    KeyReplay replay_;
    const Pass pass_;
    const RealClock& real_now_us_;
    bool is_live_ = false;
    const Surface* surface_ = nullptr;
    std::string caption_;
    std::optional<PlaceOfProgram> place_;
    std::optional<PlaceOfProgram> own_told_live_;
    std::optional<PlaceOfProgram>* told_live_ = &own_told_live_;
    VirtualClock clock_;
    std::optional<std::int64_t> waiting_since_us_;
    Screen* screen_ = nullptr;
    const SessionKeys::Snapshot* restore_ = nullptr;
    const Screen* drawing_screen_ = nullptr;
    std::size_t polled_at_ = std::size_t(-1);
    struct Words {
        std::array<std::string, Screen::rows * Screen::columns> at;
        std::array<int, Screen::rows * Screen::columns> colour{};
        std::array<std::uint64_t, Screen::rows * Screen::columns> when{};  // 0: nothing since the clear
        std::vector<std::size_t> used;
        std::uint64_t written = 0;
        std::int64_t clears = -1;
    };
    std::unique_ptr<Words> words_;
};


// A live host that is never reached: the counting pass stops before it.
class NoHost final : public Host {
public:
    void show(const Surface&) override {}
    std::string take_key() override { throw ProgramExit{0}; }
    std::int32_t clock_hundredths() override { throw ProgramExit{0}; }
    void beep() override {}
};

// The clears of the screen that a replay of the keys goes through before
// it stops (or the program ends).
std::int64_t count_clears(const std::vector<std::string>& keys, const SteeredProgram& program) {
    NoHost nobody;
    SessionKeys unused;
    const RealClock no_clock;
    SteeredHost host(nobody, unused, keys, Pass::count, no_clock);
    Screen screen(host);
    screen.draw_from_clear(std::numeric_limits<std::int64_t>::max());
    try {
        program(screen);
    } catch (const ReplayDone&) {
    } catch (const ProgramExit&) {
    }
    return screen.clears();
}

// Sets the screen up for a replay of the session's keys: from its latest
// kept moment on the way, else from the last clear of the screen.
void prepare_replay(SteeredHost& host, Screen& screen, const SessionKeys& session,
                    const std::vector<std::string>& replay, const SteeredProgram& program) {
    host.keep_moments_of(screen);
    if (const SessionKeys::Snapshot* moment = session.snapshot_for(replay)) {
        screen.draw_from_clear(std::numeric_limits<std::int64_t>::max());
        host.restore_at(screen, *moment);
    } else {
        screen.draw_from_clear(replay.empty() ? 0 : count_clears(replay, program));
    }
}

}  // namespace

int run_steered(Host& live, SessionKeys& session, const SteeredProgram& program, const RealClock& real_now_us) {
    std::optional<SteeredHost::PlaceOfProgram> told_live;
    for (;;) {
        const std::vector<std::string> replay = session.keys();
        try {
            SteeredHost host(live, session, replay, Pass::play, real_now_us);
            host.share_told_place(&told_live);
            Screen screen(host);
            prepare_replay(host, screen, session, replay, program);
            return program(screen);
        } catch (const StepBack& back) {
            for (std::size_t i = 0; i < back.keys; ++i) session.step_back();
        }
    }
}

ReplayedScreen replay_session(SessionKeys& session, const SteeredProgram& program) {
    // The live host is where the replay stops.
    struct Stop {};
    class StopHost final : public Host {
    public:
        void show(const Surface&) override {}
        std::string take_key() override { throw Stop{}; }
        std::int32_t clock_hundredths() override { throw Stop{}; }
        void beep() override {}
    };
    StopHost stop;
    const RealClock no_clock;
    const std::vector<std::string> replay = session.keys();
    SteeredHost host(stop, session, replay, Pass::play, no_clock);
    Screen screen(host);
    prepare_replay(host, screen, session, replay, program);
    ReplayedScreen result;
    try {
        program(screen);
        result.program_ended = true;
    } catch (const Stop&) {
    } catch (const ProgramExit&) {
        result.program_ended = true;
    }
    result.surface = screen.surface();
    return result;
}

ReplayedScreen replay_keys(const std::vector<std::string>& keys, const SteeredProgram& program) {
    SessionKeys session(keys);
    return replay_session(session, program);
}

}  // namespace veludra
