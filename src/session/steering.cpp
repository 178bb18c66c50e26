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

// Thrown when a replay's lead did not come back to the menu on its item:
// the replay runs again from the start.
struct LeadMissed {};

enum class Pass {
    count,  // draws nothing, shows nothing, stops where the keys run out
    play,   // then hands over to the live host
};

// What a replay of the session's keys plays: the lead, then the keys from
// `from` up to `to`, drawing from a kept picture when there is one on the
// way, else from a clear of the screen.
struct ReplayPlan {
    std::size_t from = 0;
    std::size_t to = 0;
    KeyList lead;
    int item = 0;  // of the lesson return that the lead must reach
    const KeptMoment* picture = nullptr;
    std::int64_t draw_from_clear = 0;
};

// The host of one run of the program in a session: the replayed keys on a
// virtual clock, unseen and silent, then (Pass::play) the live host, whose
// keys it tells the session. It tells the session too where the program
// comes back to the menu from a lesson.
class SteeredHost final : public Host {
public:
    SteeredHost(Host& live, SessionKeys& session, const ReplayPlan& plan, Pass pass, const RealClock& real_now_us,
                std::optional<PlaceOfProgram>& told_live, std::int64_t clears_base = 0)
        : live_(live), session_(session), replay_(session.keys(), plan.from, plan.to, plan.lead), from_(plan.from),
          item_(plan.item), lead_done_(plan.lead.empty()), pass_(pass), live_keys_(live, session, real_now_us),
          hand_over_(told_live), clears_base_(clears_base) {}

    // The screen of a run that plays (Pass::play): the moments it passes
    // are kept from it, and the words it writes are handed over.
    RunMoments& play_on(Screen& screen) {
        screen_ = &screen;
        return moments_.emplace(session_.snapshots(), screen);
    }

    // Whether the lead, if any, came back to the menu where it should.
    bool lead_done() const { return lead_done_; }

    void show(const Surface& surface) override {
        surface_ = &surface;
        if (is_live_) live_.show(surface);
    }

    std::string take_key() override {
        if (!lead_done_) {
            if (replay_.taken() >= replay_.lead_size()) throw LeadMissed{};
        } else if (moments_) {
            moments_->at_key_poll(keys_read(), surface_);
        }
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
        if (in_lesson_) {
            in_lesson_ = false;
            if (!lead_done_) {
                if (replay_.taken() != replay_.lead_size() || highlighted != item_) throw LeadMissed{};
                lead_done_ = true;
            } else {
                session_.keep_lesson_return({keys_read(), highlighted});
            }
        }
        if (is_live_) hand_over_.tell_place(live_);
    }
    void set_lesson_keys(LessonKeys keys) override {
        lesson_keys_read_ = 0;
        in_lesson_ = true;
        hand_over_.set_lesson_keys(keys);
        if (is_live_) hand_over_.tell_place(live_);
    }
    // The words of the screen, for a screen reader: live, as they come; in
    // a replay that plays, handed over with the screen.
    void text_printed(const PrintedText& text) override {
        if (is_live_) {
            PrintedText counted_on = text;
            counted_on.clears += clears_base_;
            live_.text_printed(counted_on);
        } else if (screen_ != nullptr) {
            hand_over_.words().keep(text, screen_->clears() + clears_base_);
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

    // The entries of the session's keys read so far (past the lead).
    std::size_t keys_read() const {
        return is_live_ ? session_.keys().size() : from_ + (replay_.taken() - replay_.lead_size());
    }

    void hand_over() {
        if (pass_ == Pass::count) throw ReplayDone{};
        is_live_ = true;
        hand_over_.hand_over(live_, surface_);
    }

    Host& live_;
    SessionKeys& session_;
    KeyReplay replay_;
    const std::size_t from_;
    const int item_;
    bool lead_done_;
    bool in_lesson_ = false;
    VirtualClock clock_;
    const Pass pass_;
    LiveKeys live_keys_;
    HandOver hand_over_;
    // Added to this run's clears in what the live host is told of them.
    std::int64_t clears_base_ = 0;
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

// The clears of the screen that a replay goes through before it stops (or
// the program ends). It keeps the lesson returns it passes in the session.
std::int64_t count_clears(SessionKeys& session, const ReplayPlan& plan, const SteeredProgram& program) {
    NoHost nobody;
    const RealClock no_clock;
    std::optional<PlaceOfProgram> told_nobody;
    SteeredHost host(nobody, session, plan, Pass::count, no_clock, told_nobody);
    Screen screen(host);
    screen.draw_from_clear(std::numeric_limits<std::int64_t>::max());
    try {
        program(screen);
    } catch (const ReplayDone&) {
    } catch (const ProgramExit&) {
    }
    if (!host.lead_done()) throw LeadMissed{};
    return screen.clears();
}

// The replay of all the session's keys: from its latest lesson return when
// the program has a way back to it (and from_start is not asked), with the
// latest kept picture after that return.
ReplayPlan plan_replay(const SessionKeys& session, const SteeredProgram& program, bool from_start) {
    ReplayPlan plan;
    plan.to = session.keys().size();
    if (!from_start && program.lesson_return) {
        if (const LessonReturn* back = session.lesson_return_by(plan.to)) {
            KeyList lead = program.lesson_return(back->item);
            if (lead.size() < back->keys_read) {
                plan.from = back->keys_read;
                plan.lead = std::move(lead);
                plan.item = back->item;
            }
        }
    }
    const KeptMoment* picture = session.snapshot_for(session.keys());
    if (picture != nullptr && picture->keys_read >= plan.from) plan.picture = picture;
    return plan;
}

// The plan, and without a picture, the clear to draw from. A session that
// starts with keys has met no lesson return yet: the counting pass finds
// them, and the replay then starts from the latest.
ReplayPlan prepare_plan(SessionKeys& session, const SteeredProgram& program, bool from_start) {
    ReplayPlan plan = plan_replay(session, program, from_start);
    if (plan.picture != nullptr || plan.to == 0) return plan;
    const std::size_t returns_known = session.lesson_returns();
    plan.draw_from_clear = count_clears(session, plan, program);
    if (session.lesson_returns() == returns_known) return plan;
    ReplayPlan shorter = plan_replay(session, program, from_start);
    if (shorter.from <= plan.from) return plan;
    if (shorter.picture == nullptr) shorter.draw_from_clear = count_clears(session, shorter, program);
    return shorter;
}

// Sets the screen up for the plan's replay.
void prepare_screen(SteeredHost& host, Screen& screen, const ReplayPlan& plan) {
    RunMoments& moments = host.play_on(screen);
    if (plan.picture != nullptr) {
        moments.start_from(*plan.picture);
    } else {
        screen.draw_from_clear(plan.draw_from_clear);
    }
}

}  // namespace

int run_steered(Host& live, SessionKeys& session, const SteeredProgram& program, const RealClock& real_now_us) {
    std::optional<PlaceOfProgram> told_live;
    bool from_start = false;
    // Each run counts its clears from a base of its own, far beyond any
    // run's count: the live host keeps a screen's words until the next clear,
    // and a replay from a lesson return clears fewer times than the run
    // before the step back, so its own counts could name the old screen.
    constexpr std::int64_t clears_per_run = std::int64_t{1} << 40;
    std::int64_t clears_base = 0;
    for (;; clears_base += clears_per_run) {
        try {
            const ReplayPlan plan = prepare_plan(session, program, from_start);
            SteeredHost host(live, session, plan, Pass::play, real_now_us, told_live, clears_base);
            Screen screen(host);
            prepare_screen(host, screen, plan);
            const int status = program(screen);
            if (!host.lead_done()) throw LeadMissed{};
            return status;
        } catch (const StepBack& back) {
            for (std::size_t i = 0; i < back.keys; ++i) session.step_back();
            from_start = false;
        } catch (const LeadMissed&) {
            from_start = true;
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
    for (bool from_start : {false, true}) {
        try {
            StopHost stop;
            const RealClock no_clock;
            std::optional<PlaceOfProgram> told_nobody;
            const ReplayPlan plan = prepare_plan(session, program, from_start);
            SteeredHost host(stop, session, plan, Pass::play, no_clock, told_nobody);
            Screen screen(host);
            prepare_screen(host, screen, plan);
            ReplayedScreen result;
            try {
                program(screen);
                result.program_ended = true;
            } catch (const Stop&) {
            } catch (const ProgramExit&) {
                result.program_ended = true;
            }
            if (!host.lead_done()) throw LeadMissed{};
            result.surface = screen.surface();
            return result;
        } catch (const LeadMissed&) {
        }
    }
    throw LeadMissed{};  // a replay from the start has no lead to miss
}

ReplayedScreen replay_keys(const KeyList& keys, const SteeredProgram& program) {
    SessionKeys session(keys);
    return replay_session(session, program);
}

}  // namespace veludra
