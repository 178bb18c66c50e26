// What drawing costs against the shortest pause of the lessons (0.05 s).
#include <benchmark/benchmark.h>

#include "screen/screen.h"
#include "support/test_host.h"

namespace veludra {
namespace {

struct Bench {
    Bench() : screen(host) {
        screen.set_screen_mode();
        screen.set_window(-200, 300, 600, -300);
    }
    testing::TestHost host;
    Screen screen;
};

void full_screen_flood_fill(benchmark::State& state) {
    Bench b;
    int colour = 1;
    for (auto _ : state) {
        // Alternate colours so that every fill repaints the whole screen.
        b.screen.paint_region({200, 0}, colour, colour);
        colour = colour == 1 ? 2 : 1;
        b.screen.paint_region({200, 0}, 0, colour);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(full_screen_flood_fill);

void clipped_far_line(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.screen.draw_line({8618.97f, 299}, {-8676.63f, -301}, 14);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(clipped_far_line);

void screen_of_text(benchmark::State& state) {
    Bench b;
    const std::string row(80, 'x');
    for (auto _ : state) {
        for (int r = 1; r <= 30; ++r) {
            b.screen.locate(r, 1);
            b.screen.print_text(row, LineEnd::no);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(screen_of_text);

// One step of a centre lesson: a triangle and three long lines erased and
// drawn again, a marker circle and its filled dot.
void animation_step(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        for (const int colour : {0, 14}) {
            b.screen.plot_point({225, 0});
            b.screen.draw_line({150, 168}, colour);
            b.screen.draw_line({0, 0}, colour);
            b.screen.draw_line({225, 0}, colour);
            b.screen.draw_line({150, 299}, {150, -301}, colour);
            b.screen.draw_line({669.76f, 299}, {-674.24f, -301}, colour);
            b.screen.draw_line({599, 0}, {-201, 0}, colour);
        }
        b.screen.draw_circle({150, 66.96f}, 3.75f, 10);
        b.screen.paint_region({150, 66.96f}, 10, 10);
    }
}
BENCHMARK(animation_step);

}  // namespace
}  // namespace veludra
