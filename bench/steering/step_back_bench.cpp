// A step back after an hour's session: 200 builds of the three-sides
// construction, then 10,000 steps of the centroid's apex, and the teacher
// steps back. The program runs again from its start with all keys but the
// last, as run_steered does: from the latest moment the live session kept
// (StepBackAfterAnHour), or, with no moment kept, in two passes that draw
// only after the last clear of the screen (StepBackWithoutKeptMoments).
// Against them, the naive replay: a headless run of the same keys, every
// pixel drawn. Memory: the session keeps at most four pictures.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "session/steering.h"
#include "hosts/headless/headless_run.h"
#include "screen/keys.h"

namespace veludra {
namespace {

std::vector<std::string> hour_of_keys(int builds, int centre_steps) {
    std::vector<std::string> keys{KeyEnter};
    keys.insert(keys.end(), std::size_t(builds), "x");
    // Back to the menu, four items down to the centroid.
    keys.push_back(KeyEsc);
    keys.insert(keys.end(), 4, KeyDown);
    keys.push_back(KeyEnter);
    keys.insert(keys.end(), std::size_t(centre_steps), "x");
    // The step back drops the last key.
    keys.pop_back();
    return keys;
}

// The live hour: every key typed ahead, on a virtual clock.
struct HourOver {};
class LiveHour final : public Host {
public:
    explicit LiveHour(std::vector<std::string> keys) : keys_(std::move(keys)) {}
    void show(const Surface&) override {}
    std::string take_key() override {
        if (next_ == keys_.size()) throw HourOver{};
        return keys_[next_++];
    }
    std::int32_t clock_hundredths() override { return std::int32_t(++tick_ % 8'000'000); }
    void beep() override {}

private:
    std::vector<std::string> keys_;
    std::size_t next_ = 0;
    std::int64_t tick_ = 0;
};

void StepBackAfterAnHour(benchmark::State& state) {
    std::vector<std::string> keys = hour_of_keys(200, int(state.range(0)));
    keys.push_back("x");
    SessionKeys session;
    LiveHour live(keys);
    try {
        run_steered(live, session, run_program);
    } catch (const HourOver&) {
    }
    session.step_back();
    if (!(replay_session(session, run_program).surface ==
          run_headless(session.keys(), run_program, Tracing::off).surface)) {
        state.SkipWithError("the step back's screen is not the headless run's");
        return;
    }
    for (auto _ : state) {
        const ReplayedScreen screen = replay_session(session, run_program);
        if (screen.program_ended) state.SkipWithError("the keys ended the program");
        benchmark::DoNotOptimize(screen.surface.pixels().data());
    }
    state.counters["keys"] = double(session.keys().size());
}
BENCHMARK(StepBackAfterAnHour)->Arg(10'000)->Unit(benchmark::kMillisecond);

void StepBackWithoutKeptMoments(benchmark::State& state) {
    const std::vector<std::string> keys = hour_of_keys(200, int(state.range(0)));
    for (auto _ : state) {
        const ReplayedScreen screen = replay_keys(keys, run_program);
        if (screen.program_ended) state.SkipWithError("the keys ended the program");
        benchmark::DoNotOptimize(screen.surface.pixels().data());
    }
    state.counters["keys"] = double(keys.size());
}
BENCHMARK(StepBackWithoutKeptMoments)->Arg(10'000)->Unit(benchmark::kMillisecond);

void NaiveReplayAfterAnHour(benchmark::State& state) {
    const std::vector<std::string> keys = hour_of_keys(200, int(state.range(0)));
    for (auto _ : state) {
        const HeadlessRun run = run_headless(keys, run_program, Tracing::off);
        benchmark::DoNotOptimize(run.surface.pixels().data());
    }
}
BENCHMARK(NaiveReplayAfterAnHour)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veludra
