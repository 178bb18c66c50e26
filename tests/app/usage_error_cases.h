// Command lines that must be refused, with a fragment of the one-line reason.
// The parser's tests and the executable's tests both walk this table.
#pragma once

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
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

// The arguments as a test case's name: letters, digits and underscores, the
// options without their dashes, "" as "empty" and a leading minus sign of a
// number as "minus" ("--scale -2" is scale_minus2).
inline std::string arguments_name(const std::vector<std::string>& arguments) {
    std::string name;
    const auto add = [&](char c) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (kept) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    };
    for (const std::string& argument : arguments) {
        add(' ');
        std::string_view rest = argument;
        if (rest.empty()) rest = "empty";
        if (rest.starts_with("--")) rest.remove_prefix(2);
        if (rest.starts_with("-")) {
            rest.remove_prefix(1);
            if (rest.empty() || std::isdigit(static_cast<unsigned char>(rest.front()))) {
                for (const char c : std::string_view("minus")) add(c);
            }
        }
        for (const char c : rest) add(c);
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "no_arguments" : name;
}

// Names each case of a table by its `arguments`.
struct ArgumentsName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return arguments_name(info.param.arguments);
    }
};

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
