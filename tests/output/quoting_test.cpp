/*
 * Runs in_quotes over a table of byte strings and compares each result with its exact expected
 * text: printable UTF-8 stays as it is between double quotes, while control, malformed, invisible
 * and direction-changing sequences are spelled out byte by byte.
 */
#include "output/quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace veludra {
namespace {

struct QuotingCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string text;
    // Includes the surrounding quotes; a spelled-out byte takes four characters, so 0x7f becomes
    // \x7f.
    std::string quoted;
};

class Quoting : public ::testing::TestWithParam<QuotingCase> {};

// What reaches a terminal in a message can never start an escape sequence,
// hide text or turn it round; what a pupil typed in a name reads as typed.
TEST_P(Quoting, SpellsOutWhatIsNotPrintable) { EXPECT_EQ(in_quotes(GetParam().text), GetParam().quoted); }

// Literals are split after some hex escapes because an escape swallows every hex digit that
// follows: "\x9b31m" would not be byte 0x9b, then "31m". The NUL case passes its length, 3, or the
// string would end at "a".
INSTANTIATE_TEST_SUITE_P(
    Texts, Quoting,
    ::testing::Values(QuotingCase{"plain", "x.png", "\"x.png\""},
                      QuotingCase{"accented_utf8_kept", "perch\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x90",
                                  "\"perch\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x90\""},
                      QuotingCase{"c0_and_del", "\x1b[2J\x7f\t", "\"\\x1b[2J\\x7f\\x09\""},
                      QuotingCase{"c1_as_utf8", "a\xc2\x9b" "31m", "\"a\\xc2\\x9b31m\""},
                      QuotingCase{"raw_c1_byte", "a\x9b" "31m", "\"a\\x9b31m\""},
                      QuotingCase{"truncated_sequence", "\xe2\x82", "\"\\xe2\\x82\""},
                      QuotingCase{"overlong_slash", "\xc0\xaf", "\"\\xc0\\xaf\""},
                      QuotingCase{"surrogate", "\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
                      QuotingCase{"beyond_unicode", "\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},
                      QuotingCase{"right_to_left_override", "gnp.\xe2\x80\xae" "x", "\"gnp.\\xe2\\x80\\xaex\""},
                      QuotingCase{"zero_width_space", "a\xe2\x80\x8b" "b", "\"a\\xe2\\x80\\x8bb\""},
                      QuotingCase{"nul", std::string("a\0b", 3), "\"a\\x00b\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veludra
