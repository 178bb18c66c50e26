#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>

#include "screen/font.h"
#include "screen/keys.h"
#include "screen/number_format.h"
#include "screen/text_codec.h"
#include "screen/trace.h"
#include "support/test_names.h"

namespace veludra {
namespace {

struct NumberCase {
    float value;
    const char* text;
};

// The value as a test's name: its shortest digits, with "minus" for a minus
// sign and "point" for the decimal point ("1point234eminus05").
std::string number_name(const ::testing::TestParamInfo<NumberCase>& info) {
    char digits[32];
    const char* const end = std::to_chars(digits, digits + sizeof digits, info.param.value).ptr;
    std::string name;
    for (const char* c = digits; c != end; ++c) {
        if (*c == '-') {
            name += "minus";
        } else if (*c == '.') {
            name += "point";
        } else if (*c != '+') {
            name += *c;
        }
    }
    return name;
}

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, WritesSignDigitsAndOneSpace) {
    EXPECT_EQ(format_number(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Singles, NumberFormat,
    ::testing::Values(NumberCase{168, " 168 "}, NumberCase{0.6741305f, " .6741305 "},
                      NumberCase{0.8466449f, " .8466449 "}, NumberCase{-2.5f, "-2.5 "},
                      NumberCase{0, " 0 "}, NumberCase{-0.0f, " 0 "},
                      NumberCase{1e8f, " 1E+08 "},            // P = 9 > 7
                      NumberCase{9999999, " 9999999 "},       // P = 7: still plain
                      NumberCase{12345678, " 1.234568E+07 "}, // rounded to 7 digits
                      NumberCase{1.5e10f, " 1.5E+10 "},
                      NumberCase{1200, " 1200 "},              // padded with zeros to the point
                      NumberCase{-37800, "-37800 "},
                      NumberCase{66.96429f, " 66.96429 "},
                      NumberCase{0.05f, " .05 "},
                      NumberCase{0.0001234f, " .0001234 "},    // last digit 7 places after the point
                      NumberCase{0.00001234f, " 1.234E-05 "},  // 8 places: exponent form
                      NumberCase{1e-7f, " .0000001 "},         // 7 places: still plain
                      NumberCase{1e-8f, " 1E-08 "},
                      NumberCase{3.1416f, " 3.1416 "},
                      NumberCase{1.1170133f, " 1.117013 "},
                      NumberCase{1e-30f, " 1E-30 "},
                      NumberCase{3e38f, " 3E+38 "},
                      NumberCase{1.0000001e-10f, " 1E-10 "}),
    number_name);

TEST(NumberFormat, ReachesTheSmallestSingles) {
    EXPECT_EQ(format_number(1e-40f), " 9.999946E-41 ");  // a subnormal single
    EXPECT_EQ(format_number(-1e-44f), "-9.809089E-45 ");
}

TEST(NumberFormat, IntegersKeepAllTheirDigits) {
    EXPECT_EQ(format_number(std::int16_t{12}), " 12 ");
    EXPECT_EQ(format_number(std::int16_t{-32768}), "-32768 ");
    EXPECT_EQ(format_number(std::int16_t{0}), " 0 ");
}

TEST(TextCodec, MapsTheItalianLettersAndSignsToCodePage437) {
    EXPECT_EQ(utf8_to_cp437("èòùà°ª■"), "\x8a\x95\x97\x85\xf8\xa6\xfe");
    EXPECT_EQ(utf8_to_cp437("Veludra"), "Veludra");
    EXPECT_EQ(cp437_to_utf8("\x8a\xf8"), "è°");
}

TEST(TextCodec, TurnsWhatItCannotShowIntoQuestionMarks) {
    EXPECT_EQ(utf8_to_cp437("€"), "?");
    EXPECT_EQ(utf8_to_cp437("a\xffz"), "a?z");      // not UTF-8
    EXPECT_EQ(utf8_to_cp437("\xc3"), "?");          // cut short
}

TEST(Font, HasAVisibleGlyphForEveryCharacterOfTheTexts) {
    const std::string used = utf8_to_cp437(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        ".,:;'?>=-+°ªèòùà■");
    for (const char code : used) {
        int inked = 0;
        for (const auto row : glyph(static_cast<unsigned char>(code))) inked += row != 0;
        EXPECT_GT(inked, 0) << "code " << int(static_cast<unsigned char>(code));
    }
    int blank_rows = 0;
    for (const auto row : glyph(' ')) blank_rows += row == 0;
    EXPECT_EQ(blank_rows, 16);
}

struct KeyCase {
    const char* name;
    std::string key;
};

class KeyNames : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyNames, ReadBothWays) {
    EXPECT_EQ(key_from_name(GetParam().name), GetParam().key);
    EXPECT_EQ(key_name(GetParam().key), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyNames,
    ::testing::Values(KeyCase{"up", std::string("\0H", 2)}, KeyCase{"down", std::string("\0P", 2)},
                      KeyCase{"left", std::string("\0K", 2)},
                      KeyCase{"right", std::string("\0M", 2)},
                      KeyCase{"f1", std::string("\0;", 2)},
                      KeyCase{"f12", std::string("\0\x86", 2)}, KeyCase{"enter", "\r"},
                      KeyCase{"esc", "\x1b"}, KeyCase{"space", " "}, KeyCase{"-", "-"},
                      KeyCase{"x", "x"}, KeyCase{"è", "\x8a"}),
    [](const auto& info) {
        const std::string_view name = info.param.name;
        return name == "è" ? std::string("e_grave") : testing::keys_name(name);
    });

TEST(KeyNames, RefuseWhatIsNoKey) {
    for (const char* name : {"", "ctrl", "UP", "xy", "\x01", "€"}) {
        EXPECT_FALSE(key_from_name(name)) << name;
    }
    EXPECT_EQ(key_from_name("minus"), "-");
    EXPECT_EQ(key_name(extended_key(200)), "scan:200");
}

TEST(Trace, WritesSinglesInTheirShortestForm) {
    EXPECT_EQ(trace_number(0.1f), "0.1");
    EXPECT_EQ(trace_number(-301), "-301");
    EXPECT_EQ(trace_number(66.96429f), "66.96429");
    EXPECT_EQ(trace_text("a \"b\" \\ \x8a"), "\"a \\\"b\\\" \\\\ è\"");
}

// The trace's form is std::to_chars's (shortest digits, plain or scientific,
// whichever is shorter), laid out from {fmt}'s digits for the page's library,
// which has no floating to_chars: compared here with the real one over
// singles from every binade, both signs.
TEST(Trace, WritesSinglesAsToCharsDoes) {
    const auto expected = [](float value) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    };
    // 2^-96, 2^87 and 2^90: at a power of two the singles below lie twice as
    // close as those above, and the shortest digits that read back are not
    // the nearest ones of their length (those, below, read back as another
    // single), so a search that rounds to 1, 2, ... digits takes one too many.
    for (const float value : {1e5f, 300.f, 1e-5f, 123456789.f, 1e16f, 0.001f, 1.5e-45f,
                              3.4028235e38f, -0.f, 0.f, 1.f, 1e6f, 1234567.f, 0.0001f,
                              0x1p-96f, 0x1p87f, 0x1p90f}) {
        EXPECT_EQ(trace_number(value), expected(value)) << expected(value);
    }
    // A stride that is prime to every power of two visits all exponents and
    // varied mantissas.
    for (std::uint64_t bits = 1; bits < 0x7F800000u; bits += 104729) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        ASSERT_EQ(trace_number(value), expected(value)) << expected(value);
        ASSERT_EQ(trace_number(-value), expected(-value)) << expected(-value);
    }
}

}  // namespace
}  // namespace veludra
