// The text of --help, made from the table of options, and of --version.
#include <algorithm>

#include "app/command_line.h"
#include "app/option_words.h"
#include "session/keyboard.h"

namespace veludra {

// Builds the texts printed for help and version. usage_text joins them in order: usage lines made
// from the options' names and placeholders, an option list under a heading for each run, the
// stand-alone options, then fixed paragraphs on keys and exit status. An option's help goes
// through option_help, which translates first and fills in the limits afterwards, so a translation
// has to keep the marker "{range}" unchanged. With limits 0.25 and 8 the marker becomes "0.25 to
// 8" in English.
std::string option_help(const Option& option, Language language) {
    std::string help(translated(language, option.help, text_place::help));
    constexpr std::string_view range = "{range}";
    if (const std::size_t at = help.find(range); at != std::string::npos) {
        const std::string to(translated(language, "to", text_place::help));
        help.replace(at, range.size(), number_text(option.low) + " " + to + " " + number_text(option.high));
    }
    return help;
}

namespace {

constexpr std::size_t usage_width = 80;
constexpr std::size_t help_column = 25;

// One usage line of a run, wrapped under its first option.
void add_usage(std::string& text, std::string_view start, const std::vector<std::string>& items) {
    std::string line(start);
    for (const std::string& item : items) {
        // The 1 is the blank before the item. A line may fill all 80 columns, since only a larger
        // sum wraps, and an item is never split, so one that is too long by itself still gets
        // printed whole.
        if (line.size() + 1 + item.size() > usage_width) {
            text += line + '\n';
            // Fourteen blanks, the width of "usage: veludra", so wrapped items line up with the
            // first item above.
            line = std::string(std::string_view("usage: veludra").size(), ' ');
        }
        line += ' ' + item;
    }
    text += line + '\n';
}

std::string usage_lines(std::span<const Option> options) {
    std::string text;
    const auto spelled = [](const Option& option) {
        return option.placeholder.empty() ? std::string(option.name)
                                          : std::string(option.name) + " " + std::string(option.placeholder);
    };
    std::string_view start = "usage: veludra";
    for (const RunMode mode : {RunMode::window, RunMode::headless}) {
        std::vector<std::string> items;
        std::string alternatives;
        for (const Option& option : options) {
            if (option.mode != mode) continue;
            if (option.picks_mode) {
                items.push_back(std::string(option.name));
            } else if (option.one_of) {
                // The alternatives share one item, which stands where the first of them comes in
                // the table. It stays empty as a marker until the loop has collected them all:
                // "--a X" and "--b Y" end up as "(--a X | --b Y)".
                if (alternatives.empty()) items.emplace_back();
                alternatives += (alternatives.empty() ? "(" : " | ") + spelled(option);
            } else {
                items.push_back("[" + spelled(option) + "]");
            }
        }
        for (std::string& item : items) {
            if (item.empty()) item = alternatives + ")";
        }
        add_usage(text, start, items);
        // Only the first run's line carries the word "usage:"; the blanks keep the program's name
        // in the same column on the later ones.
        start = "       veludra";
    }
    std::string alone;
    for (const Option& option : options) {
        if (stands_alone(option)) alone += (alone.empty() ? "" : " | ") + std::string(option.name);
    }
    add_usage(text, start, {alone});
    return text;
}

// An option and its help, the help starting in its column (or two blanks
// after a longer option) and going on there.
std::string option_lines(const Option& option, Language language) {
    std::string left = "  ";
    if (!option.alias.empty()) left += std::string(option.alias) + ", ";
    left += option.name;
    if (!option.placeholder.empty()) left += " " + std::string(option.placeholder);
    // Two blanks at least part the option from its help, and resize never cuts here. A left part
    // of 11 characters is padded to 25, while one of 24 grows to 26 and pushes its first help line
    // one column to the right.
    left.resize(std::max(help_column, left.size() + 2), ' ');
    std::string text;
    const std::string help = option_help(option, language);
    std::string_view rest = help;
    while (true) {
        // On the last line end is npos, which substr takes as the whole rest. The test for leaving
        // comes after the output, so an option with an empty help still gets its line.
        const std::size_t end = rest.find('\n');
        text += left + std::string(rest.substr(0, end)) + '\n';
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
        // From the second line on there is no option to show, only the indent.
        left.assign(help_column, ' ');
    }
    return text;
}

// The filter is a plain function pointer, so a lambda passed here cannot capture anything.
std::string options_of(std::span<const Option> options, Language language, bool (*wanted)(const Option&)) {
    std::string text;
    for (const Option& option : options) {
        if (wanted(option)) text += option_lines(option, language);
    }
    return text;
}

}  // namespace

std::string usage_text(std::span<const Option> options, Language language) {
    // Each piece is translated whole, as the catalogues hold it.
    const auto words = [language](std::string_view english) {
        return std::string(translated(language, english, text_place::help));
    };
    // An option added to the table goes in the manual page too, data/veludra.6
    // (tests/install compares them).
    std::string reserved;
    const std::string reserved_keys = words(reserved_keys_text);
    // The loop ends once rest is empty, so a newline at the end of the text adds no blank row,
    // unlike the loop in option_lines.
    for (std::string_view rest = reserved_keys; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        reserved += "  " + std::string(rest.substr(0, end)) + '\n';
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    // The English literals double as the keys of the translations. Rewording one here without its
    // catalogue entry leaves that paragraph in English.
    return usage_lines(options) + "\n" +
           words("Without --headless, veludra opens its window: six lessons on triangles,\n"
                 "driven by the keyboard.\n") +
           "\n" + words("The window:\n") +
           options_of(options, language, [](const Option& o) { return o.mode == RunMode::window; }) + "\n" +
           words("The headless run (no window, a virtual clock; it stops when the program ends\n"
                 "or waits for a key after the last one):\n") +
           options_of(options, language, [](const Option& o) { return o.mode == RunMode::headless; }) + "\n" +
           options_of(options, language, stands_alone) + "\n" +
           words("Keys:\n"
                 "  menu: cursor up and down move the highlight, Enter starts the lesson (the\n"
                 "  last item ends the program), Esc ends the program.\n"
                 "  construction lessons: any key but Esc goes on (builds, builds again, next\n"
                 "  phase); Esc goes back to the menu (the three-angles lesson goes back to its\n"
                 "  start first).\n"
                 "  centre lessons: any key moves the apex a step along the parabola, - turns\n"
                 "  it round first; Esc goes back to the menu.\n") +
           words("The window keeps these for itself (they never reach the lessons):\n") + reserved + "\n" +
           words("Exit status: 0 when the program ends or its keys run out, 1 when it cannot\n"
                 "run or write its files, 2 for a wrong command line.\n");
}

// The version is joined to its neighbours by the preprocessor's literal concatenation, so
// VELUDRA_VERSION has to be defined as a string literal.
std::string version_text() { return "veludra " VELUDRA_VERSION "\n"; }

}  // namespace veludra
