// Command lines that must be refused before anything runs, by the parser or
// when their outputs are decided as files, with a fragment of the one-line
// reason. The command line's tests and the executable's tests both walk this
// table.
#pragma once

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veludra::testing {

// The executable's test expects the same of each row: exit status 2, one line on standard error
// that starts with "veludra: " and no file written. A command line that fails with status 1, such
// as one with a missing folder, does not fit here.
struct UsageErrorCase {
    // Without the program's name, which the executable's test puts in front. Each string becomes
    // one argv entry with no shell between, so "" and "down sideways enter" each stay a single
    // argument.
    std::vector<std::string> arguments;
    std::string reason;  // must appear in the message
};

// The arguments as a test's name shows them: blank-separated, <empty> for "".
inline std::string describe(const std::vector<std::string>& arguments) {
    std::string text = arguments.empty() ? "<none>" : "";
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        // Each argument adds at least one character, so the blank test above holds from the second
        // one on: {"--keys", ""} gives "--keys <empty>".
        text += argument.empty() ? "<empty>" : argument;
    }
    return text;
}

// The arguments as a test case's name: letters, digits and underscores, the
// options without their dashes, "" as "empty" and a leading minus sign of a
// number as "minus" ("--scale -2" is scale_minus2).
inline std::string arguments_name(const std::vector<std::string>& arguments) {
    std::string name;
    // Every character of the name goes through here, which keeps it to what GoogleTest accepts in
    // a parameterised test's name.
    const auto add = [&](char c) {
        // The cast matters: isalnum is undefined for a negative char, which a byte outside ASCII
        // can be.
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (kept) {
            // A run of other characters shrinks to one underscore, and none can open the name:
            // "0.2" gives 0_2, and "./out.png" after "--trace" gives trace_out_png.
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    };
    for (const std::string& argument : arguments) {
        // Asks for a separator before each argument; for the first one the name is still empty and
        // nothing is added.
        add(' ');
        std::string_view rest = argument;
        // Must come before the dashes are stripped, so that only an argument that was empty from
        // the start reads "empty".
        if (rest.empty()) rest = "empty";
        if (rest.starts_with("--")) rest.remove_prefix(2);
        // A single dash is dropped from an option, so "-x" gives x. Before a digit, or alone as in
        // "--keys-file -", it is spelt out; otherwise "--speed -1" and "--speed 1" would share the
        // name speed_1.
        if (rest.starts_with("-")) {
            rest.remove_prefix(1);
            if (rest.empty() || std::isdigit(static_cast<unsigned char>(rest.front()))) {
                for (const char c : std::string_view("minus")) add(c);
            }
        }
        for (const char c : rest) add(c);
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    // Also reached when the arguments hold no letter or digit to keep, as {"."} does.
    return name.empty() ? "no_arguments" : name;
}

// Names each case of a table by its `arguments`.
struct ArgumentsName {
    // A template, so that any table whose rows have an `arguments` member can use it, not only the
    // one below. GoogleTest wants the names within one instantiation to be unique, so two rows may
    // not differ in punctuation alone.
    template <typename Info>
    std::string operator()(const Info& info) const {
        return arguments_name(info.param.arguments);
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UsageErrorCase. Unlike the test's name, it shows the arguments with their dashes and
// punctuation.
inline void PrintTo(const UsageErrorCase& c, std::ostream* out) { *out << describe(c.arguments); }

inline const std::vector<UsageErrorCase> usage_error_cases{
    {{"--bogus"}, "unknown option \"--bogus\""},
    {{"-x"}, "unknown option \"-x\" (see veludra --help)"},
    {{"stray"}, "unexpected argument \"stray\""},
    {{"--help", "extra"}, "--help takes no other arguments"},
    {{"-h", "--headless"}, "-h takes no other arguments"},
    {{"--version", "--bogus"}, "--version takes no other arguments"},
    {{"--headless", "--keys", "", "--version"}, "--version takes no other arguments"},
    {{"--bogus", "--help"}, "unknown option \"--bogus\""},
    {{"--headless", "--keys", "down sideways enter"}, "unknown key \"sideways\""},
    {{"--headless", "--keys", "enterr"}, "unknown key \"enterr\""},
    {{"--headless", "--keys", "scan:256"}, "unknown key \"scan:256\""},
    {{"--headless", "--keys"}, "--keys needs a value"},
    {{"--headless", "--keys", "", "--screenshot"}, "--screenshot needs a file name"},
    {{"--headless", "--keys", "", "--screenshot", "--trace", "t.txt"}, "--screenshot needs a file name"},
    {{"--headless", "--keys", "", "--trace", ""}, "--trace needs a file name"},
    {{"--headless", "--keys", "", "--screenshot", "x.jpg"},
     "--screenshot writes a PNG: the name must end in .png, not \"x.jpg\""},
    {{"--headless", "--keys", "", "--screenshot", "shot"}, "the name must end in .png"},
    {{"--headless", "--keys", "", "--gif", "anim.png"},
     "--gif writes a GIF: the name must end in .gif, not \"anim.png\""},
    {{"--headless"}, "--headless needs --keys"},
    {{"--headless", "--keys", "", "--keys-file", "k.txt"}, "--keys and --keys-file: give only one of them"},
    {{"--headless", "--keys-file"}, "--keys-file needs a file name"},
    {{"--headless", "--keys-file", "a", "--keys-file", "b"}, "--keys-file is given twice"},
    {{"--keys", "esc", "--keys-file", "k.txt"}, "--keys and --keys-file: give only one of them"},
    {{"--keys", "enterr"}, "--keys: unknown key \"enterr\""},
    {{"--screenshot", "shot.png"}, "--screenshot works only with --headless"},
    {{"--trace", "trace.txt"}, "--trace works only with --headless"},
    {{"--gif", "anim.gif"}, "--gif works only with --headless"},
    {{"--gif-hold", "2"}, "--gif-hold works only with --headless"},
    {{"--paper"}, "--paper works only with --headless"},
    {{"--scale"}, "--scale needs a number"},
    {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not \"0\""},
    {{"--scale", "17"}, "not \"17\""},
    {{"--scale", "-2"}, "not \"-2\""},
    {{"--scale", "2x"}, "not \"2x\""},
    {{"--scale", ""}, "not \"\""},
    {{"--headless", "--keys", "", "--screenshot", "s.png", "--scale", "9"},
     "--scale wants a whole number from 1 to 8 with --headless, not \"9\""},
    {{"--headless", "--keys", "", "--gif", "a.gif", "--scale", "0"}, "from 1 to 8 with --headless"},
    {{"--headless", "--keys", "", "--scale", "2"}, "--scale with --headless is for --screenshot and --gif"},
    {{"--headless", "--keys", "", "--trace", "t", "--paper"}, "--paper is for --screenshot and --gif"},
    {{"--headless", "--keys", "", "--screenshot", "s.png", "--gif-hold", "1"}, "--gif-hold is for --gif"},
    {{"--speed"}, "--speed needs a number"},
    {{"--speed", "0.2"}, "--speed wants a number from 0.25 to 8, not \"0.2\""},
    {{"--speed", "8.5"}, "not \"8.5\""},
    {{"--speed", "-1"}, "not \"-1\""},
    {{"--speed", "nan"}, "not \"nan\""},
    {{"--speed", "inf"}, "not \"inf\""},
    {{"--speed", "1e0"}, "not \"1e0\""},
    {{"--speed", "2x"}, "not \"2x\""},
    {{"--headless", "--keys", "", "--speed", "0"}, "--speed wants a number from 0.25 to 8"},
    {{"--headless", "--keys", "", "--gif", "a.gif", "--gif-hold", "601"},
     "--gif-hold wants a number from 0 to 600 (seconds), not \"601\""},
    {{"--headless", "--keys", "", "--gif", "a.gif", "--gif-hold", "-1"}, "not \"-1\""},
    {{"--gif-key-time", "1"}, "--gif-key-time works only with --headless"},
    {{"--headless", "--keys", "", "--screenshot", "s.png", "--gif-key-time", "1"}, "--gif-key-time is for --gif"},
    {{"--headless", "--keys", "", "--gif", "a.gif", "--gif-key-time", "61"},
     "--gif-key-time wants a number from 0 to 60 (seconds), not \"61\""},
    {{"--scaling", "smooth"}, "--scaling wants whole or sharp or area, not \"smooth\""},
    {{"--scaling"}, "--scaling needs whole or sharp or area"},
    {{"--lang", "pt"}, "--lang wants it or en or fr or es or de, not \"pt\""},
    {{"--headless", "--keys", "", "--lang", "fr_FR"}, "--lang wants it or en or fr or es or de, not \"fr_FR\""},
    {{"--lang"}, "--lang needs it or en or fr or es or de"},
    {{"--headless", "--keys", "", "--scaling", "sharp"}, "--scaling is for the window, not for --headless"},
    {{"--headless", "--keys", "", "--fullscreen"}, "--fullscreen is for the window"},
    {{"--headless", "--keys", "", "--record", "k.txt"}, "--record is for the window, not for --headless"},
    {{"--record"}, "--record needs a file name"},
    {{"--headless", "--keys", "a", "--keys", "b"}, "--keys is given twice"},
    {{"--headless", "--keys", "", "--trace", "a", "--trace", "b"}, "--trace is given twice"},
    {{"--headless", "--headless", "--keys", ""}, "--headless is given twice"},
    {{"--speed", "2", "--speed", "2"}, "--speed is given twice"},
    {{"--headless", "--keys", "", "--screenshot", "s.png", "--paper", "--palette", "projector"},
     "--paper and --palette cannot go together"},
    {{"--headless", "--keys", "", "--gif", "a.gif", "--palette", "paper", "--paper"},
     "--paper and --palette cannot go together"},
    {{"--keys", std::string(100, 'q')}, "--keys: unknown key \"" + std::string(80, 'q') + "…\" (see"},
    {{"--headless", "--keys", "", "--screenshot", "out.png", "--trace", "./out.png"},
     "--screenshot and --trace name the same file"},
    {{"--headless", "--keys", "", "--gif", "out.gif", "--trace", "out.gif"},
     "--trace and --gif name the same file"},
};

}  // namespace veludra::testing
