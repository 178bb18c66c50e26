// A step back after an hour's session: 200 builds of the three-sides
// construction, then 10,000 steps of the centroid's apex, and the teacher
// steps back. The program runs again from its start with all keys but the
// last, as run_steered does: from the session's latest return to the menu
// and the latest moment kept after it (StepBackAfterAnHour), or, with no
// moment kept, in two passes that draw only after the last clear of the
// screen (StepBackWithoutKeptMoments). Against them, the naive replay: a
// headless run of the same keys, every pixel drawn. Memory: the session
// keeps at most four pictures.
//
// The same step back after ten hours and after a hundred (100,000 and
// 1,000,000 keys: the same hour again and again, the last one as above)
// must cost what it costs after one, within 1.2x; and the window or the
// page opened at such a moment (OpeningAt: the replay of a session that
// starts with those keys, up to where it goes live) must cost at most 1.1x
// the headless run of the keys (NaiveReplayAfterAnHour). Beside them, the
// opening in one long lesson against its headless run
// (OpeningInOneLesson, NaiveReplayInOneLesson), which bench/web/step_back.mjs
// measures on the page too. One run gives them all side by side:
//
//   build/bench/steering/step_back_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/program.h"
#include "session/steering.h"
#include "hosts/headless/headless_run.h"
#include "screen/keys.h"

namespace veludra {
namespace {

const SteeredProgram program = steered_program(Language::it);

void add(KeyList& keys, std::string_view key, std::size_t times = 1) {
    for (std::size_t i = 0; i < times; ++i) keys.push_back(key);
}

// An hour: 200 three-sides builds, back to the menu, four items down to the
// centroid, its steps. Hours before the last leave the centroid with Esc
// and go back up to the first item.
void add_hour(KeyList& keys, int builds, int centre_steps, bool last) {
    add(keys, KeyEnter);
    add(keys, "x", std::size_t(builds));
    add(keys, KeyEsc);
    add(keys, KeyDown, 4);
    add(keys, KeyEnter);
    add(keys, "x", std::size_t(centre_steps));
    if (last) return;
    add(keys, KeyEsc);
    add(keys, KeyUp, 4);
}

// Hours until the session holds about `keys` keys, the step back's key
// dropped at the end. A few keys the menu does not know (it beeps) come
// first, so that every session ends as far from the last kept picture (one
// every 256 keys) as the one of a single hour does, and the step back
// draws the same steps.
KeyList session_of(std::size_t total, int builds = 200, int centre_steps = 10'000) {
    const auto hours_of = [&](std::size_t hours) {
        KeyList keys;
        for (std::size_t h = hours; h > 1; --h) add_hour(keys, builds, centre_steps, false);
        add_hour(keys, builds, centre_steps, true);
        keys.pop_back();
        return keys;
    };
    const std::size_t one_hour = hours_of(1).size();
    const KeyList body = hours_of(std::max<std::size_t>(total / one_hour, 1));
    const std::size_t every = SessionKeys::snapshot_every;
    KeyList keys;
    add(keys, "?", (one_hour % every + every - body.size() % every) % every);
    for (std::size_t i = 0; i < body.size(); ++i) keys.push_back_from(body, i);
    return keys;
}

// The live hour: every key typed ahead, on a virtual clock.
struct HourOver {};
class LiveHour final : public Host {
public:
    explicit LiveHour(const KeyList& keys) : keys_(keys) {}
    void show(const Surface&) override {}
    std::string take_key() override {
        if (next_ == keys_.size()) throw HourOver{};
        return keys_[next_++];
    }
    std::int32_t clock_hundredths() override { return std::int32_t(++tick_ % 8'000'000); }
    void beep() override {}

private:
    const KeyList& keys_;
    std::size_t next_ = 0;
    std::int64_t tick_ = 0;
};

void StepBackAfterAnHour(benchmark::State& state) {
    KeyList keys = session_of(std::size_t(state.range(0)));
    keys.push_back("x");
    SessionKeys session;
    LiveHour live(keys);
    try {
        run_steered(live, session, program);
    } catch (const HourOver&) {
    }
    session.step_back();
    if (!(replay_session(session, program).surface ==
          run_headless(session.keys(), run_program, Tracing::off).surface)) {
        state.SkipWithError("the step back's screen is not the headless run's");
        return;
    }
    for (auto _ : state) {
        const ReplayedScreen screen = replay_session(session, program);
        if (screen.program_ended) state.SkipWithError("the keys ended the program");
        benchmark::DoNotOptimize(screen.surface.pixels().data());
    }
    state.counters["keys"] = double(session.keys().size());
}
BENCHMARK(StepBackAfterAnHour)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void StepBackWithoutKeptMoments(benchmark::State& state) {
    const KeyList keys = session_of(std::size_t(state.range(0)));
    for (auto _ : state) {
        const ReplayedScreen screen = replay_keys(keys, run_program);
        if (screen.program_ended) state.SkipWithError("the keys ended the program");
        benchmark::DoNotOptimize(screen.surface.pixels().data());
    }
    state.counters["keys"] = double(keys.size());
}
BENCHMARK(StepBackWithoutKeptMoments)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A window or a page opened at the moment the keys lead to: nothing of the
// session known yet.
void open_at(benchmark::State& state, const KeyList& keys) {
    for (auto _ : state) {
        SessionKeys session(keys);
        const ReplayedScreen screen = replay_session(session, program);
        if (screen.program_ended) state.SkipWithError("the keys ended the program");
        benchmark::DoNotOptimize(screen.surface.pixels().data());
    }
    state.counters["keys"] = double(keys.size());
}

// Every pixel drawn again from a fresh start, as a headless run of the keys.
void replay_naively(benchmark::State& state, const KeyList& keys) {
    for (auto _ : state) {
        const HeadlessRun run = run_headless(keys, run_program, Tracing::off);
        benchmark::DoNotOptimize(run.surface.pixels().data());
    }
    state.counters["keys"] = double(keys.size());
}

void OpeningAt(benchmark::State& state) {
    open_at(state, session_of(std::size_t(state.range(0))));
}
BENCHMARK(OpeningAt)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void NaiveReplayAfterAnHour(benchmark::State& state) {
    replay_naively(state, session_of(std::size_t(state.range(0))));
}
BENCHMARK(NaiveReplayAfterAnHour)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// One long lesson: 200 builds, then this many centroid steps in a single
// visit. Opened at its end, the replay has no lesson return to start from
// inside the visit and no kept picture, so it draws every step since the
// lesson's last clear of the screen, as the headless run does (which draws
// the builds too).
KeyList one_lesson(int centre_steps) {
    KeyList keys;
    add_hour(keys, 200, centre_steps, true);
    return keys;
}

void OpeningInOneLesson(benchmark::State& state) {
    open_at(state, one_lesson(int(state.range(0))));
}
BENCHMARK(OpeningInOneLesson)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void NaiveReplayInOneLesson(benchmark::State& state) {
    replay_naively(state, one_lesson(int(state.range(0))));
}
BENCHMARK(NaiveReplayInOneLesson)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veludra
