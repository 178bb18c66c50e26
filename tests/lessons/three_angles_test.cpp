// The three-angles lesson (menu item 3) run whole through the headless host:
// its four phases, the triangles of swinging size with their alternating
// fills and cleared bands, the prompts, and Esc back to the first phase.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lessons/lesson_trace.h"
#include "support/scenario.h"
#include "support/test_names.h"

namespace veludra::testing {
namespace {


constexpr std::string_view Heading = "non CRITERIO DI UGUAGLIANZA dei triangoli";
constexpr std::string_view FirstPrompt =
    "                        batti un tasto     (ESC per terminare)";
constexpr std::string_view BuildOnePrompt =
    "     per costruirne uno batti un tasto     (ESC per terminare)";
constexpr std::string_view BuildAnotherPrompt =
    "per costruirne un altro batti un tasto     (ESC per terminare)";
const std::string BlankPromptLine(64, ' ');

constexpr Point A{0, -200};

std::string lesson_keys(const std::string& keys) { return "down down down enter " + keys; }

std::string repeat_x(int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += i ? " x" : "x";
    return keys;
}

struct LessonRun {
    ScenarioResult result;
    std::vector<Operation> ops;
    std::size_t lesson_start = 0;  // the menu's Enter
};

const LessonRun& run(const std::string& keys_in_lesson) {
    static std::map<std::string, LessonRun> runs;
    auto found = runs.find(keys_in_lesson);
    if (found == runs.end()) {
        LessonRun fresh{run_scenario(lesson_keys(keys_in_lesson)), {}, 0};
        fresh.ops = parse_trace(fresh.result.trace);
        fresh.lesson_start = find_from(fresh.ops, 0, key_read("enter"));
        found = runs.emplace(keys_in_lesson, std::move(fresh)).first;
    }
    return found->second;
}

// The triangles as the lesson describes them: B and C for each size.
struct Corners {
    float size;
    Point b;
    Point c;
};
const Corners corner_table[] = {
    {200, {200, -200}, {147.67f, -92.71f}}, {240, {240, -200}, {177.21f, -71.25f}},
    {280, {280, -200}, {206.74f, -49.79f}}, {320, {320, -200}, {236.27f, -28.34f}},
    {360, {360, -200}, {265.81f, -6.88f}},  {400, {400, -200}, {295.34f, 14.58f}},
    {440, {440, -200}, {324.88f, 36.04f}},  {480, {480, -200}, {354.41f, 57.50f}},
};
// The table's values are rounded to 0.01. The exact figures of the run are
// the lesson's checked-in trace's (lesson_table_test.cpp); the checks here
// hold the run to the lesson's table and rules.
constexpr double TableTolerance = 0.006;

const Corners& corners_of(float size) {
    for (const Corners& corners : corner_table) {
        if (corners.size == size) return corners;
    }
    throw std::out_of_range("no triangle of size " + std::to_string(size));
}

Point centroid(Point p, Point q, Point r) {
    return {float((double(p.x) + q.x + r.x) / 3), float((double(p.y) + q.y + r.y) / 3)};
}

// One animate_triangle_fill: its outline A-B-C from A, then 20 bands.
struct Fill {
    std::size_t begin;
    std::size_t end;  // one past its last pause
    float size;
    Point c;
    int colour;
    std::vector<Point> paint_points;
    int pauses = 0;
};

std::vector<Fill> fills_in(const std::vector<Operation>& ops) {
    std::vector<Fill> fills;
    for (std::size_t i = 0; i + 3 < ops.size(); ++i) {
        const Operation& ab = ops[i];
        if (!is_line(ab) || line_from(ab) != A || line_to(ab).y != A.y) continue;
        const int colour = colour_of(ab);
        const Point b = line_to(ab);
        const Operation& bc = ops[i + 1];
        const Operation& ca = ops[i + 2];
        if (!is_line(bc) || line_from(bc) != b || colour_of(bc) != colour) continue;
        if (!same_line(ca, line_to(bc), A, colour)) continue;
        Fill fill{i, i + 3, b.x, line_to(bc), colour, {}, 0};
        // Each band: three lines, its fill, its pause.
        for (std::size_t j = i + 3; j + 4 < ops.size() && fill.pauses < 20; j += 5) {
            if (ops[j + 3].name != "paint_region" || ops[j + 4].name != "pause_seconds") break;
            const Operation& paint = ops[j + 3];
            EXPECT_EQ(paint.numbers.at(2), colour);
            EXPECT_EQ(paint.numbers.at(3), colour);
            EXPECT_EQ(ops[j + 4].numbers, std::vector<float>{0.2f});
            fill.paint_points.push_back({paint.numbers[0], paint.numbers[1]});
            ++fill.pauses;
            fill.end = j + 5;
        }
        fills.push_back(fill);
        i = fill.end - 1;
    }
    return fills;
}

// Entered, angles met, first triangle, then fifteen more: 200 up to 480,
// down to 200 and up once more to 240.
const std::string SwingKeys = repeat_x(17);
const float swing_sizes[] = {200, 240, 280, 320, 360, 400, 440, 480,
                             440, 400, 360, 320, 280, 240, 200, 240};

TEST(ThreeAnglesTriangles, SizesSwingBetween200And480AndTheFillColoursAlternate) {
    const std::vector<Fill> fills = fills_in(run(SwingKeys).ops);
    ASSERT_EQ(fills.size(), std::size(swing_sizes));
    for (std::size_t k = 0; k < fills.size(); ++k) {
        SCOPED_TRACE("triangle " + std::to_string(k));
        EXPECT_EQ(fills[k].size, swing_sizes[k]);
        EXPECT_EQ(fills[k].colour, k % 2 == 0 ? 11 : 9);
        EXPECT_TRUE(near(fills[k].c, corners_of(fills[k].size).c, TableTolerance));
        EXPECT_EQ(fills[k].pauses, 20);
    }
}

// Band i is filled from the centroid of A + (i - 1) dB, A + i dB and A + i dC,
// where dB = (B - A) / 20 and dC = (C - A) / 20: from inside the band
// between the i-th and the (i + 1)-th twentieth of the way from A.
TEST(ThreeAnglesTriangles, EachFillPaintsItsTwentyBandsFromTheirCentroids) {
    const std::vector<Fill> fills = fills_in(run(SwingKeys).ops);
    ASSERT_FALSE(fills.empty());
    for (const Fill& fill : fills) {
        ASSERT_EQ(fill.paint_points.size(), 20u);
        const Corners& corners = corners_of(fill.size);
        const auto along = [](Point to, int times) {
            return Point{float(A.x + (double(to.x) - A.x) * times / 20),
                         float(A.y + (double(to.y) - A.y) * times / 20)};
        };
        for (int i = 1; i <= 20; ++i) {
            const Point expected =
                centroid(along(corners.b, i - 1), along(corners.b, i), along(corners.c, i));
            EXPECT_TRUE(near(fill.paint_points[i - 1], expected, TableTolerance))
                << "size " << fill.size << ", band " << i;
        }
    }
}

// Between two triangles: the angles at B and C move in the colour of the one
// before, and only a step down clears the band between them.
TEST(ThreeAnglesTriangles, EveryStepDownClearsTheBandAndNoStepUpDoes) {
    const LessonRun& r = run(SwingKeys);
    const std::vector<Fill> fills = fills_in(r.ops);
    ASSERT_EQ(fills.size(), std::size(swing_sizes));
    int bands_cleared = 0;
    for (std::size_t k = 1; k < fills.size(); ++k) {
        const Fill& before = fills[k - 1];
        const Fill& after = fills[k];
        SCOPED_TRACE("from " + std::to_string(int(before.size)) + " to " +
                     std::to_string(int(after.size)));
        const Corners& old_corners = corners_of(before.size);
        const Corners& new_corners = corners_of(after.size);

        std::size_t band = after.begin;
        for (std::size_t i = before.end; i < after.begin; ++i) {
            if (same_line(r.ops[i], new_corners.b, old_corners.b, after.colour)) {
                band = i;
                break;
            }
        }
        bool moved_to_b = false;
        bool moved_to_c = false;
        std::vector<DrawnLine> moves;
        for (std::size_t i = before.end; i < band; ++i) {
            const Operation& op = r.ops[i];
            if (is_line(op)) moves.push_back(*as_drawn_line(op));
            if (!is_line(op) || colour_of(op) == 0) continue;
            EXPECT_EQ(colour_of(op), before.colour);
            moved_to_b = moved_to_b || line_to(op) == new_corners.b;
            moved_to_c = moved_to_c || near(line_to(op), new_corners.c, TableTolerance);
        }
        EXPECT_TRUE(moved_to_b);
        EXPECT_TRUE(moved_to_c);
        // The angle at B moves along the base, the one at C from the old C to
        // the new, neither turning: each 20 steps of its second ray into the
        // vertex and its first ray out, drawn and erased, and left drawn.
        ASSERT_EQ(moves.size(), 2u * 82);
        for (std::size_t at = 0; at < moves.size(); at += 2) {
            const bool at_b = at < 82;
            const Point vertex = moves[at].to;
            EXPECT_EQ(moves[at + 1].from, vertex) << "line " << at;
            EXPECT_NEAR(direction_deg(vertex, moves[at + 1].to), at_b ? 116 : 216, 1e-3) << "line " << at;
            EXPECT_NEAR(direction_deg(vertex, moves[at].from), at_b ? 180 : 296, 1e-3) << "line " << at;
            EXPECT_EQ(vertex.y == A.y, at_b) << "line " << at;
        }

        const bool step_down = after.size < before.size;
        if (!step_down) {
            EXPECT_EQ(band, after.begin);
            for (std::size_t i = before.end; i < after.begin; ++i) {
                EXPECT_NE(r.ops[i].name, "paint_region");
            }
            continue;
        }
        ++bands_cleared;
        ASSERT_EQ(band + 10, after.begin) << "the band's eight lines and two fills";
        const Point inside = centroid(old_corners.c, new_corners.b, new_corners.c);
        for (const int colour : {after.colour, 0}) {
            const std::size_t at = colour == 0 ? band + 5 : band;
            const Operation& first = r.ops[at];
            EXPECT_TRUE(same_line(first, new_corners.b, old_corners.b, colour));
            const Point old_c = line_to(r.ops[at + 1]);
            const Point new_c = line_to(r.ops[at + 2]);
            EXPECT_TRUE(same_line(r.ops[at + 1], old_corners.b, old_c, colour));
            EXPECT_EQ(old_c, before.c);
            EXPECT_TRUE(same_line(r.ops[at + 2], old_c, new_c, colour));
            EXPECT_EQ(new_c, after.c);
            EXPECT_TRUE(same_line(r.ops[at + 3], new_c, new_corners.b, colour));
            const Operation& paint = r.ops[at + 4];
            ASSERT_EQ(paint.name, "paint_region");
            EXPECT_TRUE(near(Point{paint.numbers.at(0), paint.numbers.at(1)}, inside, TableTolerance));
            EXPECT_EQ(paint.numbers.at(2), colour);
            EXPECT_EQ(paint.numbers.at(3), colour);
        }
    }
    EXPECT_EQ(bands_cleared, 7);  // 480 down to 200
}

TEST(ThreeAnglesTriangles, FurtherTrianglesAreDrawnOverThePictureWithoutClearing) {
    const LessonRun& r = run(SwingKeys);
    const std::vector<std::size_t> headings = find_all(r.ops, printed(29, 1, Heading));
    ASSERT_EQ(headings.size(), 3u);  // the data screen of phases 0, 1 and 2 only
    for (std::size_t i = headings.back(); i < r.ops.size(); ++i) {
        EXPECT_NE(r.ops[i].name, "clear_screen");
    }
}

TEST(ThreeAnglesTriangles, TheFirstTriangleIsFilledInLightCyan) {
    const Surface& screen = run("x x").result.surface;
    EXPECT_EQ(colour_at(screen, centroid(A, {200, -200}, corner_table[0].c)), 11);
}

// After 480 the step to 440 blanks the band that the larger triangle (light
// blue) left outside the new one, which is filled in light cyan.
TEST(ThreeAnglesTriangles, TheBandLeftBy480IsBlackAfterTheStepTo440) {
    const Surface& screen = run(repeat_x(10)).result.surface;
    const Corners& larger = corners_of(480);
    const Corners& smaller = corners_of(440);
    EXPECT_EQ(colour_at(screen, centroid(larger.c, smaller.b, smaller.c)), 0);
    EXPECT_EQ(colour_at(screen, centroid(A, smaller.b, smaller.c)), 11);
}

TEST(ThreeAnglesMeeting, TheAnglesFillTheStraightAngleAtTheMeetingPoint) {
    const LessonRun& r = run("x");
    const Point meeting{200, -200};
    // The last drawing of each angle: its second ray into the vertex, then
    // its first ray out of it.
    struct Expected {
        int colour;
        double first_ray_deg;
        double second_ray_deg;
    };
    for (const Expected& angle : {Expected{11, 0, 36}, Expected{14, 36, 116},
                                  Expected{15, 116, 180}}) {
        SCOPED_TRACE("colour " + std::to_string(angle.colour));
        std::size_t last = r.ops.size();
        for (std::size_t i = r.lesson_start; i + 1 < r.ops.size(); ++i) {
            const Operation& op = r.ops[i];
            if (is_line(op) && line_to(op) == meeting && colour_of(op) == angle.colour) last = i;
        }
        ASSERT_LT(last + 1, r.ops.size());
        const auto ray_end = [&](double degrees) {
            const double radians = degrees * std::acos(-1.0) / 180;
            return Point{float(meeting.x + 100 * std::cos(radians)),
                         float(meeting.y + 100 * std::sin(radians))};
        };
        // Against the true angles, within the difference that pi as 3.1416
        // makes.
        EXPECT_TRUE(near(line_from(r.ops[last]), ray_end(angle.second_ray_deg), 0.01));
        ASSERT_TRUE(is_line(r.ops[last + 1]));
        EXPECT_TRUE(same_line(r.ops[last + 1], meeting, line_to(r.ops[last + 1]), angle.colour));
        EXPECT_TRUE(near(line_to(r.ops[last + 1]), ray_end(angle.first_ray_deg), 0.01));
    }
}

// The lines after the data screen of the phase that key `key` (counted in the
// lesson, from 1) led to, up to the next key.
std::vector<DrawnLine> lines_after_data_screen(const LessonRun& r, std::size_t key) {
    const auto parts = split_at_keys(r.result.trace);
    // Parts: the menu's three cursor keys and Enter come first.
    const std::vector<DrawnLine> lines = drawn_lines(parts.at(4 + key));
    const auto base = std::find(lines.begin(), lines.end(),
                                DrawnLine{{-200, -200}, {600, -200}, 1});
    if (base == lines.end()) return {};
    return {base + 1, lines.end()};
}

// One angle's move as the lesson describes it: from its start to its
// target in 20 steps, each a twentieth of the way and of the turn further,
// the second ray drawn into the vertex and the first out of it, both erased,
// and at the end the angle left drawn at step 20. The vertices are held to
// within `tolerance` of the straight way, the rays to a thousandth of a
// degree and of a unit.
struct AngleMove {
    Point start;
    double start_direction_deg;
    Point target;
    double target_direction_deg;
    double opening_deg;
    double length;
    Colour colour;
    double tolerance;
};

void expect_angle_move(const std::vector<DrawnLine>& lines, std::size_t from, const AngleMove& move) {
    ASSERT_GE(lines.size(), from + 82);
    const auto expect_rays = [&](std::size_t at, int step, Colour colour) {
        SCOPED_TRACE("step " + std::to_string(step) + ", line " + std::to_string(at));
        const DrawnLine& second_ray = lines[at];
        const DrawnLine& first_ray = lines[at + 1];
        const double t = step / 20.0;
        const Point way{float(move.start.x + (double(move.target.x) - move.start.x) * t),
                        float(move.start.y + (double(move.target.y) - move.start.y) * t)};
        const double direction =
            move.start_direction_deg + (move.target_direction_deg - move.start_direction_deg) * t;
        EXPECT_TRUE(near(second_ray.to, way, move.tolerance)) << "vertex " << ::testing::PrintToString(second_ray.to);
        EXPECT_EQ(first_ray.from, second_ray.to);
        EXPECT_NEAR(direction_deg(first_ray.from, first_ray.to), std::fmod(direction, 360), 1e-3);
        EXPECT_NEAR(direction_deg(second_ray.to, second_ray.from),
                    std::fmod(direction + move.opening_deg, 360), 1e-3);
        EXPECT_NEAR(std::hypot(double(first_ray.to.x) - first_ray.from.x, double(first_ray.to.y) - first_ray.from.y),
                    move.length, 1e-3);
        EXPECT_EQ(second_ray.colour, colour);
        EXPECT_EQ(first_ray.colour, colour);
    };
    for (int step = 1; step <= 20; ++step) {
        const std::size_t at = from + 4 * std::size_t(step - 1);
        expect_rays(at, step, move.colour);
        EXPECT_EQ(lines[at + 2], (DrawnLine{lines[at].from, lines[at].to, 0}));
        EXPECT_EQ(lines[at + 3], (DrawnLine{lines[at + 1].from, lines[at + 1].to, 0}));
    }
    expect_rays(from + 80, 20, move.colour);
}

// Each angle travels from its display vertex to the meeting point with ray
// length 100, already at its final direction.
TEST(ThreeAnglesMeeting, EachAngleTravelsAtItsFinalDirection) {
    const std::vector<DrawnLine> lines = lines_after_data_screen(run("x"), 1);
    ASSERT_EQ(lines.size(), 3u * 82);
    const Point meeting{200, -200};
    expect_angle_move(lines, 0, {{-180, 210}, 0, meeting, 0, 36, 100, 11, 1e-3});
    expect_angle_move(lines, 82, {{100, 210}, 36, meeting, 36, 80, 100, 14, 1e-3});
    expect_angle_move(lines, 164, {{400, 210}, 116, meeting, 116, 64, 100, 15, 1e-3});
    for (const std::size_t last : {80u, 162u, 244u}) EXPECT_EQ(lines[last].to, meeting);
}

// The data screen: the heading, each label at row 6 followed by its angle at
// its display vertex, opening from direction 0 with rays 100 long, then the
// base line.
TEST(ThreeAnglesData, TheLabelsAndAnglesStandAtTheirPlaces) {
    const auto parts = split_at_keys(run("").result.trace);
    const std::vector<Operation> ops = parse_trace(parts.at(4));
    const std::size_t heading = find_from(ops, 0, printed(29, 1, Heading));
    ASSERT_LT(heading, ops.size());
    std::vector<PlacedText> texts;
    std::vector<DrawnLine> lines;
    for (std::size_t i = heading; i < ops.size(); ++i) {
        if (ops[i].name == "print_text") {
            texts.push_back({int(ops[i].numbers.at(0)), int(ops[i].numbers.at(1)), ops[i].text});
        }
        if (const auto line = as_drawn_line(ops[i])) lines.push_back(*line);
    }
    EXPECT_EQ(texts, (std::vector<PlacedText>{{29, 1, std::string(Heading)},
                                              {6, 1, " 1° angolo :"},
                                              {6, 36, " 2° angolo :"},
                                              {6, 61, " 3° angolo :"},
                                              {30, 16, std::string(FirstPrompt)},
                                              {30, 56, "■"}}));
    // Each angle: its second ray from the end at its opening into the
    // vertex, within what pi as 3.1416 moves it, then its first ray.
    ASSERT_EQ(lines.size(), 3u * 2 + 1);
    std::size_t at = 0;
    for (const auto& [vertex, opening, colour] :
         {std::tuple{Point{-180, 210}, 36.0, 11}, std::tuple{Point{100, 210}, 80.0, 14},
          std::tuple{Point{400, 210}, 64.0, 15}}) {
        SCOPED_TRACE("angle at x " + std::to_string(vertex.x));
        const double radians = opening * std::acos(-1.0) / 180;
        EXPECT_TRUE(near(lines[at].from,
                         {float(vertex.x + 100 * std::cos(radians)), float(vertex.y + 100 * std::sin(radians))},
                         1e-3));
        EXPECT_EQ(lines[at].to, vertex);
        EXPECT_EQ(lines[at].colour, colour);
        EXPECT_EQ(lines[at + 1], (DrawnLine{vertex, {vertex.x + 100, vertex.y}, colour}));
        at += 2;
    }
    EXPECT_EQ(lines.back(), (DrawnLine{{-200, -200}, {600, -200}, 1}));
    // Each label comes before its angle.
    for (const auto& [column, vertex] :
         {std::pair{1, Point{-180, 210}}, std::pair{36, Point{100, 210}},
          std::pair{61, Point{400, 210}}}) {
        const std::size_t label = find_from(ops, heading, [column = column](const Operation& op) {
            return op.name == "print_text" && op.numbers == std::vector<float>{6, float(column)};
        });
        const std::size_t angle = find_from(ops, heading, [vertex = vertex](const Operation& op) {
            return is_line(op) && line_to(op) == vertex;
        });
        EXPECT_LT(label, angle) << "column " << column;
        EXPECT_EQ(ops.at(label + 1).name, "draw_line") << "column " << column;
    }
}

// Phase "2ª": each angle leaves its display vertex at direction 0 and turns on
// the way to its vertex of the first triangle (S = 200), with rays 50 long:
// angle 1 to A, angle 3 to B, angle 2 to C.
TEST(ThreeAnglesFirstTriangle, TheAnglesTurnOntoTheirVerticesWithShortRays) {
    const std::vector<DrawnLine> lines = lines_after_data_screen(run("x x"), 2);
    ASSERT_GE(lines.size(), 3u * 82);
    const Point b{200, -200};
    const Point c = corners_of(200).c;
    expect_angle_move(lines, 0, {{-180, 210}, 0, A, 0, 36, 50, 11, 1e-3});
    expect_angle_move(lines, 82, {{400, 210}, 0, b, 116, 64, 50, 15, 1e-3});
    // C from the lesson's table, to two decimals.
    expect_angle_move(lines, 164, {{100, 210}, 0, c, 216, 80, 50, 14, TableTolerance});
    // Left drawn at A and B themselves.
    EXPECT_EQ(lines[80].to, A);
    EXPECT_EQ(lines[162].to, b);
}

TEST(ThreeAnglesMeeting, TheSumIsWrittenInWhiteBelowTheData) {
    const LessonRun& r = run("x");
    const std::size_t sum = find_from(r.ops, 0, printed(11, 15, " La somma degli angoli dati  è 180°:"));
    const std::size_t can = find_from(r.ops, 0, printed(13, 15, "si può costruire almeno un triangolo."));
    ASSERT_LT(sum, r.ops.size());
    ASSERT_LT(can, r.ops.size());
    EXPECT_LT(sum, can);
    EXPECT_EQ(colour_set_before(r.ops, sum), 15);
    EXPECT_EQ(colour_set_before(r.ops, can), 15);
    int pauses = 0;
    for (std::size_t i = r.lesson_start; i < sum; ++i) {
        if (r.ops[i].name == "pause_seconds") {
            EXPECT_EQ(r.ops[i].numbers, std::vector<float>{0.5f});
            ++pauses;
        }
    }
    EXPECT_EQ(pauses, 3 * 20);
}

// Before every wait the prompt in force is printed in light grey at row 30,
// column 16; after every key other than Esc the line is blanked with 64
// spaces, and after Esc it is not.
TEST(ThreeAnglesPrompts, EachWaitShowsThePromptOfItsPhaseAndOtherKeysBlankIt) {
    const LessonRun& r = run("x x x x esc x");
    std::vector<std::string_view> prompts;
    for (const std::size_t i : find_all(r.ops, [](const Operation& op) {
             return op.name == "print_text" && op.numbers == std::vector<float>{30, 16} &&
                    op.text != std::string_view(BlankPromptLine);
         })) {
        EXPECT_EQ(colour_set_before(r.ops, i), 7);
        prompts.push_back(r.ops[i].text);
    }
    EXPECT_EQ(prompts, (std::vector<std::string_view>{
                           FirstPrompt, BuildOnePrompt, BuildAnotherPrompt, BuildAnotherPrompt,
                           BuildAnotherPrompt, FirstPrompt, BuildOnePrompt}));

    int blanked = 0;
    for (std::size_t key = find_from(r.ops, r.lesson_start + 1, any_key_read()); key < r.ops.size();
         key = find_from(r.ops, key + 1, any_key_read())) {
        // wait_any_key blanks its marker (locate, colour, space) and returns.
        const bool blanks = key + 5 < r.ops.size() &&
                            r.ops[key + 5].name == "print_text" &&
                            r.ops[key + 5].text == BlankPromptLine &&
                            r.ops[key + 5].numbers == std::vector<float>{30, 16};
        EXPECT_EQ(blanks, r.ops[key].word != "esc") << "key " << r.ops[key].word;
        blanked += blanks;
    }
    EXPECT_EQ(blanked, 5);
}

struct EscCase {
    const char* keys;  // in the lesson; every Esc but the last restarts it
};

class ThreeAnglesEsc : public ::testing::TestWithParam<EscCase> {};

// Esc in phase "0ª" returns to the menu; in any later phase it brings back
// the data screen with the first prompt, and a second Esc leaves.
TEST_P(ThreeAnglesEsc, GoesBackToTheFirstPhaseAndFromThereToTheMenu) {
    const LessonRun& r = run(GetParam().keys);
    const std::vector<std::size_t> escs = find_all(r.ops, key_read("esc"));
    ASSERT_FALSE(escs.empty());
    for (std::size_t k = 0; k + 1 < escs.size(); ++k) {
        const std::size_t esc = escs[k];
        const std::size_t clear = find_from(r.ops, esc, [](const Operation& op) {
            return op.name == "clear_screen";
        });
        ASSERT_LT(clear + 3, r.ops.size());
        EXPECT_EQ(clear, esc + 4) << "the data screen follows the marker's blanking";
        EXPECT_TRUE(printed(29, 1, Heading)(r.ops[clear + 3]));
        const std::size_t next_key = find_from(r.ops, esc + 1, any_key_read());
        const std::size_t prompt = find_from(r.ops, esc, printed(30, 16, FirstPrompt));
        EXPECT_LT(prompt, next_key);
        // The first phase does no work of its own.
        for (std::size_t i = esc; i < next_key && i < r.ops.size(); ++i) {
            EXPECT_NE(r.ops[i].name, "pause_seconds");
        }
    }
    EXPECT_TRUE(menu_follows(r.ops, escs.back()));
    EXPECT_EQ(find_from(r.ops, escs.back(), printed(29, 1, Heading)), r.ops.size());
    EXPECT_FALSE(r.result.program_ended);
}

INSTANTIATE_TEST_SUITE_P(FromEachPhase, ThreeAnglesEsc,
                         ::testing::Values(EscCase{"esc"}, EscCase{"x esc esc"},
                                           EscCase{"x x esc esc"}, EscCase{"x x x esc esc"},
                                           EscCase{"x x x x esc esc"}),
                         KeysName());

struct SizeAndColour {
    float size;
    int colour;
    friend bool operator==(const SizeAndColour&, const SizeAndColour&) = default;
};

struct RestartFillCase {
    const char* keys;
    std::vector<SizeAndColour> fills;
};

class ThreeAnglesRestart : public ::testing::TestWithParam<RestartFillCase> {};

// The fill colours are not reset by Esc: the next first triangle takes the
// colour that is current, 9 after an odd number of further triangles.
TEST_P(ThreeAnglesRestart, KeepsTheFillColours) {
    std::vector<SizeAndColour> fills;
    for (const Fill& fill : fills_in(run(GetParam().keys).ops)) {
        fills.push_back({fill.size, fill.colour});
    }
    EXPECT_EQ(fills, GetParam().fills);
}

INSTANTIATE_TEST_SUITE_P(
    AfterEsc, ThreeAnglesRestart,
    ::testing::Values(RestartFillCase{"x x esc x x", {{200, 11}, {200, 11}}},
                      RestartFillCase{"x x x esc x x", {{200, 11}, {240, 9}, {200, 9}}},
                      RestartFillCase{"x x x x esc x x",
                                      {{200, 11}, {240, 9}, {280, 11}, {200, 11}}}),
    KeysName());

}  // namespace
}  // namespace veludra::testing
