// The two centre lessons run through the whole program in the headless host:
// menu item 4 (centroid) and item 5 (orthocentre). The facts come from the
// trace and the final screen, never from the lessons' internals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "centre_trace.h"
#include "support/scenario.h"

namespace veludra::testing {
namespace {

constexpr std::string_view centroid_menu = "down down down down enter";
constexpr std::string_view orthocentre_menu = "down down down down down enter";

std::string repeated(std::string_view key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) {
        if (!keys.empty()) keys += ' ';
        keys += key;
    }
    return keys;
}

ScenarioResult run_lesson(std::string_view menu, std::string_view lesson_keys) {
    std::string keys{menu};
    if (!lesson_keys.empty()) keys += " " + std::string(lesson_keys);
    return run_scenario(keys);
}

Colour at(const ScenarioResult& run, PixelPoint p) {
    return run.surface.at(int(p.x_px), int(p.y_px));
}

// The apex x of every position shown while keys other than "-" are pressed:
// 150 up to 585 by 7.5, 585 again, down to 15, 15 again, up again...
std::vector<float> walk_without_reversing(int positions) {
    std::vector<float> xs;
    float x = 150;
    float step = 7.5f;
    while (int(xs.size()) < positions) {
        xs.push_back(x);
        if ((x == 585 && step > 0) || (x == 15 && step < 0)) {
            if (int(xs.size()) < positions) xs.push_back(x);
            step = -step;
        }
        x += step;
    }
    return xs;
}

const std::vector<Operation> triangle_at_first_position{
    {"plot_point", {225, 0, 15}},
    {"draw_line", {225, 0, 150, 168, 14}},
    {"draw_line", {150, 168, 0, 0, 15}},
    {"draw_line", {0, 0, 225, 0, 11}},
};

std::vector<Operation> with(std::vector<Operation> ops, const std::vector<Operation>& more) {
    ops.insert(ops.end(), more.begin(), more.end());
    return ops;
}

// ---- both lessons: the walk of the apex ----------------------------------

struct Lesson {
    const char* name;
    std::string_view menu;
    int menu_item;
    int item_length;  // of the menu text, which sizes the highlight
};

const Lesson lessons[] = {
    {"centroid", centroid_menu, 4, 46},
    {"orthocentre", orthocentre_menu, 5, 53},
};

void PrintTo(const Lesson& lesson, std::ostream* out) { *out << lesson.name; }

struct WalkCase {
    const char* name;
    const char* keys;
    std::vector<float> apex_xs;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

const WalkCase walk_cases[] = {
    {"first_position", "", {150}},
    {"any_key_steps", "x", {150, 157.5f}},
    {"minus_at_the_first_position", "minus", {150, 142.5f}},
    {"minus_as_a_character", "-", {150, 142.5f}},
    {"minus_at_every_step_swings", "minus minus minus", {150, 142.5f, 150, 142.5f}},
    {"minus_then_on_the_new_way", "x minus x x", {150, 157.5f, 150, 142.5f, 135}},
    {"extended_keys_step", "up down left right f1 home pgdn", {150, 157.5f, 165, 172.5f, 180, 187.5f, 195, 202.5f}},
    {"enter_space_and_letters_step", "enter space a 7", {150, 157.5f, 165, 172.5f, 180}},
};

class CentreWalk : public ::testing::TestWithParam<std::tuple<Lesson, WalkCase>> {};

TEST_P(CentreWalk, ShowsTheApexPositionsInOrder) {
    const auto& [lesson, walk] = GetParam();
    const ScenarioResult run = run_lesson(lesson.menu, walk.keys);
    EXPECT_FALSE(run.program_ended);
    std::vector<float> xs;
    for (const Position& p : positions(run.trace)) {
        xs.push_back(p.apex.x);
        EXPECT_EQ(p.apex.y, path_y(p.apex.x)) << "apex x " << p.apex.x;
    }
    EXPECT_EQ(xs, walk.apex_xs);
}

INSTANTIATE_TEST_SUITE_P(Lessons, CentreWalk,
                         ::testing::Combine(::testing::ValuesIn(lessons), ::testing::ValuesIn(walk_cases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

class CentreLesson : public ::testing::TestWithParam<Lesson> {};

// 140 keys: up to 585 (shown twice), down to 15 (shown twice) and on.
TEST_P(CentreLesson, LongWalkTurnsTwiceAndErasesEveryLineInColourZero) {
    const Lesson& lesson = GetParam();
    const ScenarioResult run = run_lesson(lesson.menu, repeated("x", 140));
    const std::vector<Position> shown = positions(run.trace);
    ASSERT_EQ(shown.size(), 141u);

    std::vector<float> xs;
    for (const Position& p : shown) xs.push_back(p.apex.x);
    EXPECT_EQ(xs, walk_without_reversing(141));
    EXPECT_EQ(xs[58], 585);
    EXPECT_EQ(xs[59], 585);
    EXPECT_EQ(xs[135], 15);
    EXPECT_EQ(xs[136], 15);
    EXPECT_EQ(xs[137], 22.5f);

    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        const Position& p = shown[i];
        SCOPED_TRACE("position " + std::to_string(i) + ", apex x " + std::to_string(p.apex.x));
        EXPECT_EQ(p.key, "x");
        // Drawn: the triangle, three lines of the centre, the marker circle.
        ASSERT_EQ(p.drawn.size(), 8u);
        ASSERT_EQ(p.drawn.back().name, "draw_circle");
        const Operation& circle = p.drawn.back();
        EXPECT_EQ(circle.numbers[2], 3.75f);
        EXPECT_EQ(circle.numbers[3], 10);

        // After the key: the same plot_point and lines in colour 0, in the same
        // order, then the circle again and the fill from its centre.
        std::vector<Operation> expected_after;
        for (std::size_t k = 0; k + 1 < p.drawn.size(); ++k) {
            Operation erased = p.drawn[k];
            if (erased.name == "draw_line") erased.numbers[4] = 0;
            expected_after.push_back(erased);
        }
        expected_after.push_back(circle);
        expected_after.push_back({"paint_region", {circle.numbers[0], circle.numbers[1], 10, 10}});
        EXPECT_EQ(p.after, expected_after);
    }
}

// Esc leaves the lesson at once: nothing is erased, and the menu clears the
// screen and comes back with the lesson's item still marked.
TEST_P(CentreLesson, EscReturnsToTheMenuWithTheItemMarked) {
    const Lesson& lesson = GetParam();
    const ScenarioResult run = run_lesson(lesson.menu, "x esc");
    EXPECT_FALSE(run.program_ended);
    EXPECT_EQ(positions(run.trace).size(), 2u);

    const auto esc = std::find(run.trace.begin(), run.trace.end(), "read_key esc");
    ASSERT_NE(esc, run.trace.end());
    ASSERT_NE(esc + 1, run.trace.end());
    EXPECT_EQ(esc[1], "clear_screen");

    std::vector<Operation> boxes;
    for (auto line = esc; line != run.trace.end(); ++line) {
        const Operation op = parse_operation(*line);
        if (op.name == "fill_box") boxes.push_back(op);
    }
    ASSERT_FALSE(boxes.empty());
    // Item i of length L: from (-93, 167 - 40 i) to (11 L - 49, 135 - 40 i).
    const float i = float(lesson.menu_item);
    const Operation highlight{
        "fill_box", {-93, 167 - 40 * i, 11.0f * lesson.item_length - 49, 135 - 40 * i, 3}};
    EXPECT_EQ(boxes.back(), highlight);
    // A pixel of the box left of the item's text (which starts at column 15).
    const PixelPoint corner = pixel_of({-93, 167 - 40 * i});
    EXPECT_EQ(at(run, {corner.x_px + 3, corner.y_px + 2}), 3);
}

INSTANTIATE_TEST_SUITE_P(Lessons, CentreLesson, ::testing::ValuesIn(lessons),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the centroid ---------------------------------------------------------

TEST(CentroidLesson, FirstPositionDrawsTheTextsTriangleMediansAndMarker) {
    const ScenarioResult run = run_lesson(centroid_menu, "");
    const std::vector<std::string> lines = lesson_lines(run.trace);
    const std::vector<std::string> texts{
        "print_text 20 1 \"Esc => termina\"",
        "print_text 21 1 \" -  => carbia direz.\"",
        "print_text 22 1 \"altro => continua\"",
        "print_text 23 1 \"che fare ?\"",
    };
    std::vector<std::string> printed;
    for (const std::string& line : lines) {
        if (line.starts_with("print_text") || line.starts_with("set_color")) printed.push_back(line);
    }
    EXPECT_EQ(printed, texts);

    const std::vector<Position> shown = positions(run.trace);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].key, "");
    // Medians: from V0 to the middle of V1 V2 in white, from V1 to the middle
    // of V2 V0 in light cyan, from V2 to the middle of V0 V1 in yellow.
    EXPECT_EQ(shown[0].drawn, with(triangle_at_first_position, {
                                                                   {"draw_line", {225, 0, 75, 84, 15}},
                                                                   {"draw_line", {150, 168, 112.5f, 0, 11}},
                                                                   {"draw_line", {0, 0, 187.5f, 84, 14}},
                                                                   {"draw_circle", {125, 56, 3.75f, 10}},
                                                               }));
}

TEST(CentroidLesson, FirstPositionOnTheScreen) {
    const ScenarioResult run = run_lesson(centroid_menu, "");
    const PixelPoint g = pixel_of({125, 56});
    // The marker: a circle of 3 pixels around G, not yet filled.
    EXPECT_EQ(at(run, {g.x_px, g.y_px - 3}), 10);
    EXPECT_EQ(at(run, {g.x_px + 3, g.y_px}), 10);
    EXPECT_NE(at(run, {g.x_px - 1, g.y_px + 1}), 10);
    // Each vertex shows the median that starts there, drawn after the sides.
    EXPECT_EQ(at(run, pixel_of({225, 0})), 15);
    EXPECT_EQ(at(run, pixel_of({150, 168})), 11);
    EXPECT_EQ(at(run, pixel_of({0, 0})), 14);
    // The texts in white: the first cell of row 20 holds the "E" of "Esc".
    int white = 0;
    for (int y = 304; y < 320; ++y) {
        for (int x = 0; x < 8; ++x) white += run.surface.at(x, y) == 15;
    }
    EXPECT_GT(white, 0);
}

TEST(CentroidLesson, KeyLeavesTheFilledDot) {
    const ScenarioResult before = run_lesson(centroid_menu, "");
    const ScenarioResult after = run_lesson(centroid_menu, "x");
    const PixelPoint g = pixel_of({125, 56});
    EXPECT_EQ(at(after, g), 10);
    // Two pixels inside the first dot that no line or circle of the second
    // position comes near: light green only because the dot was filled.
    for (const PixelPoint inside :
         {PixelPoint{g.x_px - 1, g.y_px + 1}, PixelPoint{g.x_px - 1, g.y_px + 2}}) {
        EXPECT_NE(at(before, inside), 10);
        EXPECT_EQ(at(after, inside), 10);
    }
}

struct CentroidCase {
    const char* name;
    const char* keys;
    int position;
    Point apex;
    Point g;
};

void PrintTo(const CentroidCase& c, std::ostream* out) { *out << c.name; }

const CentroidCase centroid_cases[] = {
    // The 11th position: the apex straight above V0, a right angle there.
    {"right_angle_at_v0", "x x x x x x x x x x", 10, {225, 220.5f}, {150, 73.5f}},
    // G = (122.5, 53.865) puts the apex at 3 * 53.865 = 161.595.
    {"minus_at_the_first_position", "minus", 1, {142.5f, 161.595f}, {122.5f, 53.865f}},
    {"top_of_the_parabola", nullptr, 30, {375, 262.5f}, {200, 87.5f}},
    // G's y: the apex's 180.18 divided by 3, which as a single lies one step
    // below 60.06f.
    {"right_turning_position", nullptr, 58, {585, 180.18f}, {270, float(double(180.18f) / 3)}},
};

class CentroidPosition : public ::testing::TestWithParam<CentroidCase> {};

TEST_P(CentroidPosition, DrawsTheMediansThroughG) {
    const CentroidCase& c = GetParam();
    const std::string keys = c.keys ? std::string(c.keys) : repeated("x", c.position);
    const std::vector<Position> shown = positions(run_lesson(centroid_menu, keys).trace);
    ASSERT_EQ(int(shown.size()), c.position + 1);
    const Position& p = shown.back();
    EXPECT_EQ(p.apex.x, c.apex.x);
    EXPECT_EQ(p.apex.y, c.apex.y);
    const Point v1 = c.apex;
    const auto mid = [](Point a, Point b) {
        return Point{float((double(a.x) + b.x) / 2), float((double(a.y) + b.y) / 2)};
    };
    const Point m0 = mid(v1, {0, 0});
    const Point m1 = mid({0, 0}, {225, 0});
    const Point m2 = mid({225, 0}, v1);
    const std::vector<Operation> expected{
        {"plot_point", {225, 0, 15}},
        {"draw_line", {225, 0, v1.x, v1.y, 14}},
        {"draw_line", {v1.x, v1.y, 0, 0, 15}},
        {"draw_line", {0, 0, 225, 0, 11}},
        {"draw_line", {225, 0, m0.x, m0.y, 15}},
        {"draw_line", {v1.x, v1.y, m1.x, m1.y, 11}},
        {"draw_line", {0, 0, m2.x, m2.y, 14}},
        {"draw_circle", {c.g.x, c.g.y, 3.75f, 10}},
    };
    EXPECT_EQ(p.drawn, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CentroidPosition, ::testing::ValuesIn(centroid_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CentroidLesson, DotsTraceGsPathAThirdAsHigh) {
    const std::vector<Position> shown = positions(run_lesson(centroid_menu, repeated("x", 80)).trace);
    for (const Position& p : shown) {
        if (p.after.empty()) continue;
        const Operation& fill = p.after.back();
        ASSERT_EQ(fill.name, "paint_region");
        EXPECT_EQ(fill.numbers[0], float((double(p.apex.x) + 0 + 225) / 3)) << p.apex.x;
        EXPECT_EQ(fill.numbers[1], float((double(p.apex.y) + 0 + 0) / 3)) << p.apex.x;
    }
}

// The figure lies at y >= 0: however far the apex walks, the texts of rows 20
// to 23 and the menu's row-29 prompt keep every pixel.
TEST(CentroidLesson, NeverTouchesTheTexts) {
    const ScenarioResult first = run_lesson(centroid_menu, "");
    const ScenarioResult later = run_lesson(centroid_menu, repeated("x", 150));
    for (int y = 16 * 19; y < 16 * 23; ++y) {
        for (int x = 0; x < 8 * 20; ++x) {
            ASSERT_EQ(later.surface.at(x, y), first.surface.at(x, y)) << x << ", " << y;
        }
    }
    for (int y = 16 * 28; y < 16 * 29; ++y) {
        for (int x = 0; x < Surface::width; ++x) {
            ASSERT_EQ(later.surface.at(x, y), first.surface.at(x, y)) << x << ", " << y;
        }
    }
}

// ---- the orthocentre ------------------------------------------------------

TEST(OrthocentreLesson, FirstPositionDrawsTheTrianglesAltitudesAndMarker) {
    const ScenarioResult run = run_lesson(orthocentre_menu, "");
    std::vector<std::string> printed;
    for (const std::string& line : lesson_lines(run.trace)) {
        if (line.starts_with("print_text") || line.starts_with("set_color")) printed.push_back(line);
    }
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "print_text 20 1 \"Esc => termina\"",
                           "print_text 21 1 \" -  => carbia direz.\"",
                           "print_text 22 1 \"altro => continua\"",
                           "print_text 23 1 \"che fare ?\"",
                       }));

    const std::vector<Position> shown = positions(run.trace);
    ASSERT_EQ(shown.size(), 1u);
    // Altitude 0, through V0 = (225, 0), perpendicular to V1 V2: -150 x - 168 y
    // + 33750 = 0. Against y = 299 (d = -150): x = (-168 * -299 - 33750) / -150;
    // against y = -301: x = (-168 * 301 - 33750) / -150.
    const float altitude0_top_x = float((-168.0 * -299 - 33750) / -150);
    const float altitude0_bottom_x = float((-168.0 * 301 - 33750) / -150);
    EXPECT_EQ(shown[0].drawn,
              with(triangle_at_first_position,
                   {
                       {"draw_line", {altitude0_top_x, 299, altitude0_bottom_x, -301, 15}},
                       {"draw_line", {150, 299, 150, -301, 11}},
                       {"draw_line", {669.76f, 299, -674.24f, -301, 14}},
                       {"draw_circle", {150, float(2531250.0 / 37800), 3.75f, 10}},
                   }));
}

TEST(OrthocentreLesson, AltitudeOneCrossesTheWholeWindow) {
    const ScenarioResult run = run_lesson(orthocentre_menu, "");
    const int x_px = int(pixel_of({150, 0}).x_px);
    // Above the apex and at the bottom, where no other line passes.
    EXPECT_EQ(run.surface.at(x_px, 1), 11);
    EXPECT_EQ(run.surface.at(x_px, 100), 11);
    EXPECT_EQ(run.surface.at(x_px, 470), 11);
    EXPECT_EQ(run.surface.at(x_px, 479), 11);
    EXPECT_EQ(run.surface.at(x_px, 0), 0);  // y = 299 lies one pixel row down
}

// Erasing an altitude in colour 0 also cuts the texts it crossed: the menu's
// prompt line on row 29 loses the column where altitude 1 stood.
TEST(OrthocentreLesson, ErasedAltitudeCutsThePromptLine) {
    const ScenarioResult untouched = run_lesson(centroid_menu, "");
    const ScenarioResult first = run_lesson(orthocentre_menu, "");
    const ScenarioResult second = run_lesson(orthocentre_menu, "x");
    const int x_px = int(pixel_of({150, 0}).x_px);
    int glyph_pixels = 0;
    for (int y = 16 * 28; y < 16 * 29; ++y) {
        glyph_pixels += untouched.surface.at(x_px, y) == 15;
        EXPECT_EQ(first.surface.at(x_px, y), 11) << y;
        EXPECT_EQ(second.surface.at(x_px, y), 0) << y;
    }
    EXPECT_GT(glyph_pixels, 0) << "the prompt has no ink in this column; pick another";
}

struct AltitudeCase {
    const char* name;
    int position;
    float apex_x;
    Operation altitude2;
    Point h;
};

void PrintTo(const AltitudeCase& c, std::ostream* out) { *out << c.name; }

// Altitude 2 runs through V2 = (0, 0) perpendicular to V0 V1. With V1 = (x, y),
// side 2 is (y, 225 - x, -225 y) and altitude 2 is (x - 225, y, 0). Against
// the edge line (0, 1, e), d = x - 225 and the end's x is (y * e - 0) / d:
// e = -299 for the first end (y = 299), e = 301 for the second (y = -301).
float altitude2_end_x(float apex_x, double edge_c) {
    return float(double(path_y(apex_x)) * edge_c / (double(apex_x) - 225));
}

const AltitudeCase altitude_cases[] = {
    // The 11th position: the angle at V0 is right, H = V0, and altitude 2 is
    // the x-axis, ending on the vertical edge lines.
    {"right_angle_at_v0", 10, 225, {"draw_line", {599, 0, -201, 0, 14}}, {225, 0}},
    // Nearly horizontal on either side of it: ends far outside the window.
    {"just_before_the_right_angle", 9, 217.5f,
     {"draw_line", {altitude2_end_x(217.5f, -299), 299, altitude2_end_x(217.5f, 301), -301, 14}},
     {217.5f, 7.5453f}},
    {"just_after_the_right_angle", 11, 232.5f,
     {"draw_line", {altitude2_end_x(232.5f, -299), 299, altitude2_end_x(232.5f, 301), -301, 14}},
     {232.5f, -7.764f}},
};

class OrthocentrePosition : public ::testing::TestWithParam<AltitudeCase> {};

TEST_P(OrthocentrePosition, DrawsAltitudeTwoAndMarksH) {
    const AltitudeCase& c = GetParam();
    const std::vector<Position> shown =
        positions(run_lesson(orthocentre_menu, repeated("x", c.position)).trace);
    ASSERT_EQ(int(shown.size()), c.position + 1);
    const Position& p = shown.back();
    EXPECT_EQ(p.apex.x, c.apex_x);
    const std::vector<Operation> lines = ops_named(p.drawn, "draw_line");
    ASSERT_EQ(lines.size(), 6u);
    // The three sides, then altitudes 0, 1 and 2; altitude 1 is x = apex x.
    EXPECT_EQ(lines[4], (Operation{"draw_line", {c.apex_x, 299, c.apex_x, -301, 11}}));
    EXPECT_EQ(lines[5], c.altitude2);
    const std::vector<Operation> circles = ops_named(p.drawn, "draw_circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].numbers[0], c.h.x);
    EXPECT_NEAR(circles[0].numbers[1], c.h.y, 0.0005);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrthocentrePosition, ::testing::ValuesIn(altitude_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrthocentreLesson, FarEndsOfTheNearlyHorizontalAltitudes) {
    EXPECT_NEAR(altitude2_end_x(217.5f, -299), 8618.97, 0.005);
    EXPECT_NEAR(altitude2_end_x(217.5f, 301), -8676.63, 0.005);
    EXPECT_NEAR(altitude2_end_x(232.5f, -299), -8953.85, 0.005);
    EXPECT_NEAR(altitude2_end_x(232.5f, 301), 9013.75, 0.005);
}

// Going right, H leaves the window at apex x = 420: from there on its circle
// and its fill lie wholly below the surface. 412.5 is the last dot inside.
TEST(OrthocentreLesson, DotsBelowTheWindowFrom420AreNeverFilled) {
    const ScenarioResult run = run_lesson(orthocentre_menu, repeated("x", 40));
    const std::vector<Position> shown = positions(run.trace);
    ASSERT_EQ(shown.size(), 41u);
    EXPECT_EQ(shown.back().apex.x, 450);
    PixelPoint last_inside{};
    for (const Position& p : shown) {
        const std::vector<Operation> circles = ops_named(p.drawn, "draw_circle");
        ASSERT_EQ(circles.size(), 1u);
        const Point h{circles[0].numbers[0], circles[0].numbers[1]};
        EXPECT_EQ(h.x, p.apex.x);
        const PixelPoint h_px = pixel_of(h);
        if (p.apex.x >= 420) {
            EXPECT_GT(h_px.y_px - 3, Surface::height - 1) << p.apex.x;
        } else {
            EXPECT_LE(h_px.y_px, Surface::height - 1) << p.apex.x;
        }
        if (p.apex.x == 412.5f) {
            EXPECT_NEAR(h.y, -297.62, 0.005);
            last_inside = h_px;
        }
    }
    int right_of_last = 0;
    int near_last = 0;
    for (int y = 0; y < Surface::height; ++y) {
        for (int x = 0; x < Surface::width; ++x) {
            if (run.surface.at(x, y) != 10) continue;
            right_of_last += x > last_inside.x_px + 3;
            near_last += std::abs(x - last_inside.x_px) <= 3 && std::abs(y - last_inside.y_px) <= 3;
        }
    }
    EXPECT_EQ(right_of_last, 0);
    EXPECT_GT(near_last, 0);
}

TEST(OrthocentreLesson, DotsInsideTheWindowOnlyWhileTheApexIsLeftOf420) {
    const std::vector<Position> shown = positions(run_lesson(orthocentre_menu, repeated("x", 140)).trace);
    int visible_on_the_way_back = 0;
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        const Operation& fill = shown[i].after.back();
        ASSERT_EQ(fill.name, "paint_region");
        const bool inside = fill.numbers[1] >= -300;
        EXPECT_EQ(inside, shown[i].apex.x < 420) << "apex x " << shown[i].apex.x;
        visible_on_the_way_back += i > 59 && inside;
    }
    EXPECT_GT(visible_on_the_way_back, 0);
}

}  // namespace
}  // namespace veludra::testing
