/*
 * Checks that parse_key_script turns blank-separated tokens into key strings, in order, and
 * refuses a token it does not know with UnknownKeyToken. A table holds the accepted scripts; two
 * plain tests hold the refusals.
 */
#include "hosts/headless/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veludra {
namespace {

// The length is given because the constructor would otherwise stop at the leading null and leave
// an empty string.
const std::string up("\0H", 2);
const std::string down("\0P", 2);
const std::string enter = "\r";
const std::string esc = "\x1b";

struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<std::string> keys;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << '[';
    // A tab is printed as a backslash and t, so that a failing case shows which blank it held.
    for (const char* p = c.script; *p != '\0'; ++p) {
        *out << (*p == '\t' ? std::string("\\t") : std::string(1, *p));
    }
    *out << ']';
}

class KeyScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScript, GivesTheKeysInOrder) {
    EXPECT_EQ(parse_key_script(GetParam().script), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScript,
    ::testing::Values(ScriptCase{"empty", "", {}}, ScriptCase{"blanks_only", "   ", {}},
                      ScriptCase{"names", "down down enter", {down, down, enter}},
                      ScriptCase{"tab_and_padding", "  up\tesc  ", {up, esc}},
                      ScriptCase{"minus_two_ways", "a - minus", {"a", "-", "-"}},
                      ScriptCase{"names_and_a_letter", "enter x esc", {enter, "x", esc}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyScriptErrors, NameTheFirstUnknownToken) {
    // Caught by hand to read the token: bogus is unknown too, so sideways proves that the first
    // one is reported.
    try {
        parse_key_script("down sideways enter bogus");
        FAIL() << "an unknown token must be refused";
    } catch (const UnknownKeyToken& unknown) {
        EXPECT_EQ(unknown.token, "sideways");
        EXPECT_STREQ(unknown.what(), "unknown key \"sideways\"");
    }
}

TEST(KeyScriptErrors, TwoCharactersAreNotOneKey) {
    EXPECT_THROW(parse_key_script("ab"), UnknownKeyToken);
    EXPECT_THROW(parse_key_script("enter,esc"), UnknownKeyToken);
}

}  // namespace
}  // namespace veludra
