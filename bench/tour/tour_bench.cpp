// The whole program in headless mode, as `veludra --headless --keys ...` runs
// it: every lesson entered, built, replayed and left, then the last item. The
// virtual clock lets the pauses cost nothing (they add up to about five
// minutes), so what is measured is the drawing, the text, the fills and the
// trace of those minutes of lessons.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "hosts/headless/headless_run.h"
#include "session/key_script.h"

namespace veludra {
namespace {

// The menu keeps the chosen item, so each "down" moves on from the last one.
constexpr std::string_view TourKeys =
    "enter x x esc "                   // item 0: three sides, built and replayed
    "down enter x x esc "              // item 1: two sides and the included angle
    "down enter x x esc "              // item 2: one side and the adjacent angles
    "down enter x x x x x esc esc "    // item 3: every phase, back to the first, out
    "down enter x x - x x esc "        // item 4: the centroid, a few steps each way
    "down enter x x - x x esc "        // item 5: the orthocentre, the same
    "down enter";                      // item 6: the end

// Each lesson's own first text, in menu order: seeing them all in the trace
// shows that the tour reached every lesson.
constexpr std::string_view LessonMarks[] = {
    "\"3° CRITERIO DI UGUAGLIANZA dei triangoli\"",
    "\"1° CRITERIO DI UGUAGLIANZA dei triangoli\"",
    "\"2° CRITERIO DI UGUAGLIANZA dei triangoli\"",
    "\"non CRITERIO DI UGUAGLIANZA dei triangoli\"",
    "\"che fare ?\"",
};

bool visits_every_lesson(const HeadlessRun& run) {
    std::size_t from = 0;
    for (const std::string_view mark : LessonMarks) {
        while (from < run.trace.size() && !run.trace[from].ends_with(mark)) ++from;
        if (from == run.trace.size()) return false;
    }
    // Both centre lessons print the same texts: the second must follow the first.
    std::size_t centre_lessons = 0;
    for (const std::string& line : run.trace) centre_lessons += line.ends_with(LessonMarks[4]);
    return centre_lessons == 2;
}

void headless_tour(benchmark::State& state) {
    const KeyList keys = parse_key_script(TourKeys);
    {
        const HeadlessRun check = run_headless(keys, run_program);
        if (!check.program_ended || !visits_every_lesson(check)) {
            state.SkipWithError("the tour did not visit every lesson and end the program");
            return;
        }
        state.counters["trace_lines"] = double(check.trace.size());
    }
    for (auto _ : state) {
        HeadlessRun run = run_headless(keys, run_program);
        benchmark::DoNotOptimize(run.trace.data());
    }
}
BENCHMARK(headless_tour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veludra
