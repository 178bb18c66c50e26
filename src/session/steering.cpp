#include "session/steering.h"

#include <limits>
#include <optional>
#include <span>

#include "screen/keys.h"
#include "session/hand_over.h"
#include "session/kept_moments.h"
#include "session/key_replay.h"
#include "session/live_keys.h"
#include "session/virtual_clock.h"

namespace veludra {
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
    SteeredHost(Host& live, SessionKeys& session, std::span<const std::string> replay, Pass pass,
                const RealClock& real_now_us, std::optional<PlaceOfProgram>& told_live)
        : live_(live), session_(session), replay_(replay), pass_(pass), live_keys_(live, session, real_now_us),
          hand_over_(told_live) {}

    // The screen of a run that plays (Pass::play): the moments it passes
    // are kept from it, and the words it writes are handed over.
    RunMoments& play_on(Screen& screen) {
        screen_ = &screen;
        return moments_.emplace(session_.snapshots(), screen);
    }

    void show(const Surface& surface) override {
        surface_ = &surface;
        if (is_live_) live_.show(surface);
    }

    std::string take_key() override {
        if (moments_) moments_->at_key_poll(is_live_ ? session_.keys().size() : replay_.taken(), surface_);
        if (!is_live_) {
            clock_.key_polled();
            if (!replay_.used_up()) {
                replay_.leave_lesson_if_asked(clock_);
                return counted(replay_.take());
            }
            hand_over();
        }
        if (lesson_keys_read_ >= 0) live_.lesson_progress(lesson_keys_read_);
        return counted(live_keys_.take_key());
    }

    std::int32_t clock_hundredths() override {
        if (is_live_) return live_keys_.clock_hundredths();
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
            hand_over_.set_caption(caption);
        }
    }
    // Where the pupil is: live, as it comes; in a replay, the latest,
    // handed over with the screen.
    void set_menu(std::span<const int> item_rows, int highlighted) override {
        lesson_keys_read_ = at_menu;
        hand_over_.set_menu(item_rows, highlighted);
        if (is_live_) hand_over_.tell_place(live_);
    }
    void set_lesson_keys(LessonKeys keys) override {
        lesson_keys_read_ = 0;
        hand_over_.set_lesson_keys(keys);
        if (is_live_) hand_over_.tell_place(live_);
    }
    // The words of the screen, for a screen reader: live, as they come; in
    // a replay that plays, handed over with the screen.
    void text_printed(const PrintedText& text) override {
        if (is_live_) {
            live_.text_printed(text);
        } else if (screen_ != nullptr) {
            hand_over_.words().keep(text, screen_->clears());
        }
    }

private:
    static constexpr int at_menu = -1;

    // The keys of a lesson are counted, replayed and live alike, so that
    // the live host hears how far the lesson has come after a step back too.
    std::string counted(std::string key) {
        if (lesson_keys_read_ != at_menu && !key.empty()) lesson_keys_read_ = key == KeyEsc ? 0 : lesson_keys_read_ + 1;
        return key;
    }

    void hand_over() {
        if (pass_ == Pass::count) throw ReplayDone{};
        is_live_ = true;
        hand_over_.hand_over(live_, surface_);
    }

    Host& live_;
    SessionKeys& session_;
    KeyReplay replay_;
    VirtualClock clock_;
    const Pass pass_;
    LiveKeys live_keys_;
    HandOver hand_over_;
    std::optional<RunMoments> moments_;
    const Screen* screen_ = nullptr;
    const Surface* surface_ = nullptr;
    bool is_live_ = false;
    int lesson_keys_read_ = at_menu;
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
    std::optional<PlaceOfProgram> told_nobody;
    SteeredHost host(nobody, unused, keys, Pass::count, no_clock, told_nobody);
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
    RunMoments& moments = host.play_on(screen);
    if (const KeptMoment* moment = session.snapshot_for(replay)) {
        moments.start_from(*moment);
    } else {
        screen.draw_from_clear(replay.empty() ? 0 : count_clears(replay, program));
    }
}

}  // namespace

int run_steered(Host& live, SessionKeys& session, const SteeredProgram& program, const RealClock& real_now_us) {
    std::optional<PlaceOfProgram> told_live;
    for (;;) {
        const std::vector<std::string> replay = session.keys();
        try {
            SteeredHost host(live, session, replay, Pass::play, real_now_us, told_live);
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
    std::optional<PlaceOfProgram> told_nobody;
    const std::vector<std::string> replay = session.keys();
    SteeredHost host(stop, session, replay, Pass::play, no_clock, told_nobody);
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
