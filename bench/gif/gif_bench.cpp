// The GIF of each lesson's first build and of a whole tour, as
// `veludra --headless --keys ... --gif FILE.gif` makes it, but into memory:
// what is measured is the run, the changed boxes and their encoding, and
// apart from it the run of the same keys that surveys the colours. The
// counters give the file's size and its frames.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "formats/gif_writer.h"
#include "hosts/headless/headless_run.h"
#include "session/key_script.h"

namespace veludra {
namespace {

std::string repeated(const std::string& token, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += token + " ";
    return keys;
}

struct GifCase {
    const char* name;
    std::string keys;
    std::int64_t key_ticks = 0;  // --gif-key-time, in ticks
};

// Each lesson's first build: entered, its data shown, one key, up to the
// next prompt (the centre lessons step 20 times, each key shown 5 ticks, as
// scripts/make-pictures's --gif-key-time 0.3 does); and the tour of
// tour_bench.
const std::vector<GifCase>& cases() {
    static const std::vector<GifCase> all{
        {"three_sides", "enter x"},
        {"two_sides_and_angle", "down enter x"},
        {"side_and_two_angles", "down down enter x"},
        {"three_angles", "down down down enter x"},
        {"centroid", "down down down down enter " + repeated("x", 20), 5},
        {"orthocentre", "down down down down down enter " + repeated("x", 20), 5},
        {"tour",
         "enter x x esc down enter x x esc down enter x x esc down enter x x x x x esc esc "
         "down enter x x - x x esc down enter x x - x x esc down enter"},
    };
    return all;
}

void lesson_gif(benchmark::State& state, const GifCase& gif_case, int scale) {
    const KeyList keys = parse_key_script(gif_case.keys);
    std::size_t bytes = 0;
    int frames = 0;
    for (auto _ : state) {
        std::vector<std::byte> file;
        file.reserve(1 << 20);
        GifWriter writer([&](std::span<const std::byte> data) { file.insert(file.end(), data.begin(), data.end()); },
                         {scale, RoomPalette::standard}, 1, 3);
        const HeadlessRun run = run_headless(keys, run_program, nullptr, &writer, gif_case.key_ticks);
        benchmark::DoNotOptimize(file.data());
        bytes = file.size();
        frames = writer.frames_written();
        (void)run;
    }
    state.counters["KB"] = double(bytes) / 1000;
    state.counters["frames"] = frames;
}

// The run of the same keys before, which finds the palette's order.
void colour_survey(benchmark::State& state, const GifCase& gif_case) {
    const KeyList keys = parse_key_script(gif_case.keys);
    for (auto _ : state) {
        GifColourSurvey survey;
        const HeadlessRun run = run_headless(keys, run_program, nullptr, &survey, gif_case.key_ticks);
        benchmark::DoNotOptimize(survey.order());
        (void)run;
    }
}

const int registered = [] {
    for (const GifCase& gif_case : cases()) {
        benchmark::RegisterBenchmark((std::string(gif_case.name) + "/survey").c_str(),
                                     [&gif_case](benchmark::State& state) { colour_survey(state, gif_case); })
            ->Unit(benchmark::kMillisecond);
        for (const int scale : {1, 3}) {
            benchmark::RegisterBenchmark((std::string(gif_case.name) + "/scale" + std::to_string(scale)).c_str(),
                                         [&gif_case, scale](benchmark::State& state) { lesson_gif(state, gif_case, scale); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

}  // namespace
}  // namespace veludra
