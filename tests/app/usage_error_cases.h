// Command lines that must be refused, with a fragment of the one-line reason.
// The parser's tests and the executable's tests both walk this table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace veludra::testing {

struct UsageErrorCase {
    std::vector<std::string> arguments;
    std::string reason;  // must appear in the message
};

// The arguments as a test's name shows them: blank-separated, <empty> for "".
inline std::string describe(const std::vector<std::string>& arguments) {
    std::string text = arguments.empty() ? "<none>" : "";
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        text += argument.empty() ? "<empty>" : argument;
    }
    return text;
}

inline void PrintTo(const UsageErrorCase& c, std::ostream* out) { *out << describe(c.arguments); }

inline const std::vector<UsageErrorCase> usage_error_cases{
    {{"--bogus"}, "unknown option \"--bogus\""},
    {{"-h"}, "unknown option \"-h\""},
    {{"stray"}, "unexpected argument \"stray\""},
    {{"--headless", "--keys", "down sideways enter"}, "unknown key \"sideways\""},
    {{"--headless", "--keys", "enterr"}, "unknown key \"enterr\""},
    {{"--headless", "--keys"}, "--keys needs a value"},
    {{"--headless", "--keys", "", "--screenshot"}, "--screenshot needs a file name"},
    {{"--headless", "--keys", "", "--screenshot", "--trace", "t.txt"}, "--screenshot needs a file name"},
    {{"--headless", "--keys", "", "--trace", ""}, "--trace needs a file name"},
    {{"--headless"}, "--headless needs --keys"},
    {{"--keys", "esc"}, "--keys works only with --headless"},
    {{"--screenshot", "shot.png"}, "--screenshot works only with --headless"},
    {{"--trace", "trace.txt"}, "--trace works only with --headless"},
    {{"--scale"}, "--scale needs a number"},
    {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not \"0\""},
    {{"--scale", "17"}, "not \"17\""},
    {{"--scale", "-2"}, "not \"-2\""},
    {{"--scale", "2x"}, "not \"2x\""},
    {{"--scale", ""}, "not \"\""},
    {{"--headless", "--keys", "", "--scale", "2"}, "--scale is for the window"},
    {{"--headless", "--keys", "", "--fullscreen"}, "--fullscreen is for the window"},
    {{"--headless", "--keys", "a", "--keys", "b"}, "--keys is given twice"},
    {{"--headless", "--keys", "", "--trace", "a", "--trace", "b"}, "--trace is given twice"},
    {{"--headless", "--keys", "", "--screenshot", "out", "--trace", "./out"},
     "--screenshot and --trace name the same file"},
};

}  // namespace veludra::testing
