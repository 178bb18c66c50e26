// The orthocentre lesson's lines and its guard, on triangles given directly.
#include "centres/altitudes.h"

#include <gtest/gtest.h>

#include "support/test_host.h"

namespace veludra::centres {
namespace {

using veludra::testing::TestHost;
using veludra::testing::TraceLog;

// Checks build_altitudes in two ways: on a proper triangle it compares line coefficients and
// expects a silent log, and on triangles with coinciding neighbours it expects a printed code and
// a ProgramExit. Both use a screen whose calls are recorded in the log, with the cursor placed
// beforehand so the guard's output position is known.
class AltitudeLines : public ::testing::Test {
protected:
    AltitudeLines() : screen(host, &log) {
        screen.set_screen_mode();
        screen.set_window(-200, 300, 600, -300);
        screen.locate(23, 13);
    }
    TestHost host;
    TraceLog log;
    // Declared last because its construction takes host and log, and members are initialised in
    // declaration order.
    Screen screen;
};

TEST_F(AltitudeLines, FirstPositionOfTheLesson) {
    Altitudes lines;
    build_altitudes(screen, {{{225, 0}, {150, 168}, {0, 0}, {225, 0}}}, lines);
    // Side k is opposite vertex k; altitude k passes through vertex k.
    EXPECT_EQ(lines.side[2], (Line{168, 75, -37800}));
    EXPECT_EQ(lines.altitude[2], (Line{-75, 168, 0}));
    EXPECT_EQ(lines.side[0], (Line{-168, 150, 0}));
    // Each line is a, b, c of ax + by + c = 0; at V0 this gives -150 * 225 + 33750 = 0.
    EXPECT_EQ(lines.altitude[0], (Line{-150, -168, 33750}));
    EXPECT_EQ(lines.side[1], (Line{0, -225, 0}));
    EXPECT_EQ(lines.altitude[1], (Line{225, 0, -33750}));
    EXPECT_TRUE(log.of("print_number").empty());
    EXPECT_TRUE(log.of("end_program").empty());
}

struct GuardCase {
    const char* name;
    Vertices vertices;
    const char* printed;
};

void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

// Pass i joins Vi and Vi+1; two equal vertices there stop with 10 + i.
const GuardCase guard_cases[] = {
    {"apex_on_v0", {{{225, 0}, {225, 0}, {0, 0}, {225, 0}}}, " 10 "},
    {"apex_on_v2", {{{225, 0}, {0, 0}, {0, 0}, {225, 0}}}, " 11 "},
    {"base_of_no_length", {{{225, 0}, {150, 168}, {225, 0}, {225, 0}}}, " 12 "},
};

// WithParamInterface adds only the parameter, since AltitudeLines already brings in the Test base.
class AltitudeGuard : public AltitudeLines, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(AltitudeGuard, PrintsTheCodeEndingTheLineAndEndsTheProgram) {
    const GuardCase& c = GetParam();
    Altitudes lines;
    EXPECT_THROW(build_altitudes(screen, c.vertices, lines), ProgramExit);
    const std::vector<std::string> printed = log.of("print_number");
    // Stops here on a wrong count, so printed[0] is never read from an empty vector.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "print_number 23 13 \"" + std::string(c.printed) + "\"");
    EXPECT_EQ(log.lines.back(), "end_program");
    // Row 23 was set by the fixture, so row 24, column 1 shows the number ended its line.
    EXPECT_EQ(screen.cursor(), (TextCursor{24, 1}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AltitudeGuard, ::testing::ValuesIn(guard_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veludra::centres
