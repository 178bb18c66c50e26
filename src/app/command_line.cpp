#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "session/key_script.h"
#include "output/key_files.h"
#include "output/quoting.h"
#include "session/keyboard.h"
#include "session/room_palette.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using Value = Option::Value;

constexpr std::string_view scalings[] = {"whole", "sharp", "area"};
constexpr std::string_view pictures[] = {"--screenshot", "--gif"};
constexpr std::string_view gif_only[] = {"--gif"};

void apply_language(CommandLine& command, const OptionValue& value) {
    command.language = static_cast<Language>(value.choice);
}

void take_record(CommandLine& command, KeyRecord record) {
    command.keys = std::move(record.keys);
    command.key_waits_s = std::move(record.waits_s);
    command.marks = std::move(record.marks);
}

void apply_keys(CommandLine& command, const OptionValue& value) {
    try {
        take_record(command, parse_key_script_record(value.text));
    } catch (const UnknownKeyToken& unknown) {
        throw UsageError("--keys: unknown key " + in_quotes(unknown.token) + " (see veludra --help)");
    }
}

// A table of our own rather than a command-line library (CLI11 and its
// kind): the one-line messages, which of two mistakes is named, and every
// byte of --help are what the program promises and its tests check, and a
// general library words and lays them out its own way. The table is small,
// and the parser below that walks it fits on a page.
//
// The order of the rows is the order of --help. An output also needs its
// value of Output, and its writer in main.cpp.
constexpr Option options[] = {
    // The window.
    {.name = "--scale", .mode = RunMode::window, .value = Value::whole, .placeholder = "N", .low = 1,
     .high = max_scale,
     .help = "draw each screen pixel as N x N pixels ({range};\n"
             "the default is the largest that fits the display)",
     .apply = [](CommandLine& c, const OptionValue& v) { c.window.scale = static_cast<int>(v.number); }},
    {.name = "--fullscreen", .mode = RunMode::window, .help = "start in full screen",
     .apply = [](CommandLine& c, const OptionValue&) { c.window.fullscreen = true; }},
    {.name = "--scaling", .mode = RunMode::window, .value = Value::choice, .placeholder = "MODE",
     .choices = scalings,
     .help = "whole: whole factors only (the default in a window);\n"
             "sharp: the largest whole factor, then a smooth step\n"
             "to fill the screen; area: each pixel the average of\n"
             "the screen pixels it covers, whole factors where\n"
             "they fill the screen (the default in full screen)",
     .apply = [](CommandLine& c, const OptionValue& v) {
         constexpr Scaling choices[] = {Scaling::whole, Scaling::sharp, Scaling::area};
         c.window.scaling = choices[v.choice];
     }},
    {.name = "--palette", .mode = RunMode::window, .value = Value::choice,
     .placeholder = "NAME", .choices = room_palette_names,
     .help = "the colours: standard, projector (the dark colours\n"
             "lifted) or paper (a white background)",
     .apply = [](CommandLine& c, const OptionValue& v) { c.window.palette = RoomPalette(v.choice); }},
    {.name = "--speed", .mode = RunMode::window, .value = Value::decimal, .placeholder = "F", .low = min_speed,
     .high = max_speed, .help = "the lessons' pace, {range} (2 halves every pause)",
     .apply = [](CommandLine& c, const OptionValue& v) {
         c.window.speed = static_cast<float>(v.number);
         c.speed = v.number;
     }},
    {.name = "--record", .mode = RunMode::window, .value = Value::output_file, .placeholder = "FILE",
     .output = Output::record, .journal = true,
     .help = "write every key the lessons read to a key file, for\n"
             "--headless --keys-file FILE"},
    {.name = "--keys", .mode = RunMode::window, .value = Value::text, .placeholder = "\"KEYS\"",
     .needs = "a value (the key names, \"\" for none)", .at_most_one = true,
     .help = "open at the moment these keys lead to (played at\n"
             "once, as --headless plays them), then go on live",
     .apply = apply_keys},
    {.name = "--keys-file", .mode = RunMode::window, .value = Value::input_file, .placeholder = "FILE",
     .needs = "a file name (- for the standard input)", .at_most_one = true,
     .help = "the same from a key file (- for the standard input)"},
    {.name = "--lang", .mode = RunMode::window, .value = Value::choice, .placeholder = language_code_choice,
     .choices = language_codes,
     .help = "the lessons' language (the default is the locale's,\n"
             "else Italian)",
     .apply = apply_language},

    // The headless run.
    {.name = "--headless", .mode = RunMode::headless, .picks_mode = true, .help = "run without a window"},
    {.name = "--keys", .mode = RunMode::headless, .value = Value::text, .placeholder = "\"KEYS\"",
     .needs = "a value (the key names, \"\" for none)", .one_of = true, .empty_means = "none",
     .help = "key names separated by blanks, in any case: up down\n"
             "left right enter esc space tab backspace minus home\n"
             "end pgup pgdn ins del f1 ... f12, or one character as\n"
             "typed (\"\" for none); menu leaves the lesson at once,\n"
             "as Shift+Esc does in the window",
     .apply = apply_keys},
    {.name = "--keys-file", .mode = RunMode::headless, .value = Value::input_file, .placeholder = "FILE",
     .needs = "a file name (- for the standard input)", .one_of = true,
     .help = "the same names from a file (- for the standard input),\n"
             "on any number of lines; # starts a comment"},
    {.name = "--screenshot", .mode = RunMode::headless, .value = Value::output_file, .placeholder = "FILE.png",
     .output = Output::screenshot, .extension = ".png", .format = "a PNG",
     .help = "write the final screen as an indexed PNG"},
    {.name = "--gif", .mode = RunMode::headless, .value = Value::output_file, .placeholder = "FILE.gif",
     .output = Output::gif, .extension = ".gif", .format = "a GIF",
     .help = "write the run as an animated GIF that loops"},
    {.name = "--gif-hold", .mode = RunMode::headless, .value = Value::decimal, .placeholder = "SECONDS", .low = 0,
     .high = max_gif_hold_s, .unit = "seconds", .only_with = gif_only,
     .help = "show the GIF's last frame this long (default 3)",
     .apply = [](CommandLine& c, const OptionValue& v) { c.gif_hold_s = v.number; }},
    {.name = "--gif-key-time", .mode = RunMode::headless, .value = Value::decimal, .placeholder = "SECONDS",
     .low = 0, .high = max_gif_key_s, .unit = "seconds", .only_with = gif_only,
     .help = "show the screen this long at each key the program\n"
             "reads, as a pupil would look before pressing it\n"
             "(default 0: keys take no time)",
     .apply = [](CommandLine& c, const OptionValue& v) { c.gif_key_s = v.number; }},
    {.name = "--scale", .mode = RunMode::headless, .value = Value::whole, .placeholder = "N", .low = 1,
     .high = max_export_scale, .only_with = pictures, .help = "the screenshot's and the GIF's pixel size, {range}",
     .apply = [](CommandLine& c, const OptionValue& v) { c.image.scale = static_cast<int>(v.number); }},
    {.name = "--paper", .mode = RunMode::headless, .only_with = pictures,
     .help = "colours for paper: white page, black lines",
     .apply = [](CommandLine& c, const OptionValue&) { c.image.palette = RoomPalette::paper; }},
    {.name = "--palette", .mode = RunMode::headless, .value = Value::choice,
     .placeholder = "NAME", .choices = room_palette_names, .only_with = pictures,
     .help = "the pictures' colours: standard, projector or paper\n"
             "(paper is --paper)",
     .apply = [](CommandLine& c, const OptionValue& v) { c.image.palette = RoomPalette(v.choice); }},
    {.name = "--speed", .mode = RunMode::headless, .value = Value::decimal, .placeholder = "F", .low = min_speed,
     .high = max_speed, .help = "the GIF's pace, {range}",
     .apply = [](CommandLine& c, const OptionValue& v) { c.speed = v.number; }},
    {.name = "--trace", .mode = RunMode::headless, .value = Value::output_file, .placeholder = "FILE",
     .output = Output::trace, .help = "write every screen operation, one line each"},
    {.name = "--lang", .mode = RunMode::headless, .value = Value::choice, .placeholder = language_code_choice,
     .choices = language_codes,
     .help = "the lessons' language (the default is the locale's,\n"
             "else Italian)",
     .apply = apply_language},

    // Either run: alone on the command line.
    {.name = "--help", .alias = "-h", .mode = RunMode::help, .picks_mode = true, .help = "show this text"},
    {.name = "--version", .mode = RunMode::version, .picks_mode = true, .help = "show the version"},
};

// An output file is one of Output, and only an output file is.
static_assert(std::ranges::all_of(options, [](const Option& option) {
    return (option.value == Value::output_file) == option.output.has_value();
}));

bool stands_alone(const Option& option) {
    return option.mode == RunMode::help || option.mode == RunMode::version;
}

bool is_file(const Option& option) {
    return option.value == Value::input_file || option.value == Value::output_file;
}

std::string joined(std::span<const std::string_view> words, std::string_view between) {
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty()) text += between;
        text += word;
    }
    return text;
}

std::string number_text(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

std::string range_text(const Option& option) { return number_text(option.low) + " to " + number_text(option.high); }

std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// What "--scale needs ..." says.
std::string needs_words(const Option& option) {
    if (!option.needs.empty()) return std::string(option.needs);
    switch (option.value) {
        case Value::whole:
        case Value::decimal:
            return option.unit.empty() ? "a number" : "a number of " + std::string(option.unit);
        case Value::choice:
            return joined(option.choices, " or ");
        case Value::input_file:
        case Value::output_file:
            return "a file name";
        case Value::none:
        case Value::text:
            break;
    }
    return "a value";
}

// Two rows of one name that check a value the same way check it at once;
// rows that differ (the window's --scale and the pictures') wait until the
// run is known, which may be named later on the line.
bool check_alike(const Option& a, const Option& b) {
    return a.value == b.value && a.low == b.low && a.high == b.high && a.unit == b.unit &&
           a.extension == b.extension && std::ranges::equal(a.choices, b.choices);
}

// The value as the option takes it. `when` follows the range in a message
// about a range that depends on the run (" with --headless").
OptionValue read_value(const Option& option, std::string_view text, std::string_view when) {
    const std::string name(option.name);
    OptionValue value{.text = text};
    switch (option.value) {
        case Value::whole: {
            int number = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (error != std::errc{} || end != text.data() + text.size() || number < option.low ||
                number > option.high) {
                throw UsageError(name + " wants a whole number from " + range_text(option) + std::string(when) +
                                 ", not " + in_quotes(text));
            }
            value.number = number;
            break;
        }
        case Value::decimal: {
            // A decimal number such as 2, 0.5 or .25 (no sign, no exponent, no words).
            double number = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
            if (error != std::errc{} || end != text.data() + text.size() ||
                !(number >= option.low && number <= option.high)) {
                const std::string unit = option.unit.empty() ? "" : " (" + std::string(option.unit) + ")";
                throw UsageError(name + " wants a number from " + range_text(option) + unit + std::string(when) +
                                 ", not " + in_quotes(text));
            }
            value.number = number;
            break;
        }
        case Value::choice: {
            const auto found = std::ranges::find(option.choices, text);
            if (found == option.choices.end()) {
                throw UsageError(name + " wants " + joined(option.choices, " or ") + ", not " + in_quotes(text));
            }
            value.choice = static_cast<std::size_t>(found - option.choices.begin());
            break;
        }
        case Value::input_file:
        case Value::output_file:
            if (text.empty()) throw UsageError(name + " needs a file name");
            // The name of an image must say what it holds: a screenshot written
            // as "x.jpg" would be a PNG under a name that promises something else.
            if (!option.extension.empty() && lower_ascii(fs::path(text).extension().string()) != option.extension) {
                throw UsageError(name + " writes " + std::string(option.format) + ": the name must end in " +
                                 std::string(option.extension) + ", not " + in_quotes(text));
            }
            break;
        case Value::none:
        case Value::text:
            break;
    }
    return value;
}

class ArgumentReader {
public:
    explicit ArgumentReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    bool done() const { return next_ == arguments_.size(); }
    std::string_view take() { return arguments_[next_++]; }

    // The value after an option. A following option is not taken for one,
    // so that `--screenshot --trace t` names the missing value.
    std::string_view take_value(std::string_view option, const std::string& what) {
        if (done() || arguments_[next_].starts_with("--")) {
            throw UsageError(std::string(option) + " needs " + what);
        }
        return take();
    }

private:
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
};

// The options of one table, looked up by name and run.
class Table {
public:
    explicit Table(std::span<const Option> options) : options_(options) {}

    std::span<const Option> rows() const { return options_; }

    // The first row of the name (or alias), or npos.
    std::size_t first(std::string_view argument) const {
        for (std::size_t i = 0; i < options_.size(); ++i) {
            if (options_[i].name == argument || (!options_[i].alias.empty() && options_[i].alias == argument)) {
                return i;
            }
        }
        return npos;
    }
    const Option* in_mode(std::string_view name, RunMode mode) const {
        for (const Option& option : options_) {
            if (option.name == name && option.mode == mode) return &option;
        }
        return nullptr;
    }
    // Whether every row of the name checks a value as the first does.
    bool read_alike(std::string_view name) const {
        const Option& first_row = options_[first(name)];
        return std::ranges::all_of(options_, [&](const Option& option) {
            return option.name != name || check_alike(option, first_row);
        });
    }
    bool in_other_mode(const Option& row) const {
        return std::ranges::any_of(
            options_, [&](const Option& option) { return option.name == row.name && option.mode != row.mode; });
    }
    // The option that picks the run ("--headless"), empty for the window.
    std::string_view switch_of(RunMode mode) const {
        for (const Option& option : options_) {
            if (option.picks_mode && option.mode == mode) return option.name;
        }
        return {};
    }

    static constexpr std::size_t npos = std::size_t(-1);

private:
    std::span<const Option> options_;
};

// What the command line gave for each name, kept at the name's first row.
struct Given {
    OptionValue value = {};
    bool read = false;  // value already checked
};

}  // namespace

std::span<const Option> program_options() { return options; }

std::optional<fs::path> CommandLine::file(std::string_view option) const {
    for (const FileOption& file : files) {
        if (file.option->name == option) return file.name;
    }
    return std::nullopt;
}

CommandLine parse_command_line(std::span<const std::string_view> arguments, std::span<const Option> options) {
    const Table table(options);
    std::vector<std::optional<Given>> given(options.size());
    const auto was_given = [&](std::string_view name) {
        const std::size_t row = table.first(name);
        return row != Table::npos && given[row].has_value();
    };

    std::optional<RunMode> picked;
    ArgumentReader reader(arguments);
    while (!reader.done()) {
        const std::string_view argument = reader.take();
        const std::size_t row = table.first(argument);
        if (row == Table::npos) {
            if (argument.starts_with("-") && argument != "-") {
                throw UsageError("unknown option " + in_quotes(argument) + " (see veludra --help)");
            }
            throw UsageError("unexpected argument " + in_quotes(argument));
        }
        const Option& option = options[row];
        if (stands_alone(option)) {
            if (arguments.size() != 1) throw UsageError(std::string(argument) + " takes no other arguments");
            CommandLine command;
            command.mode = option.mode;
            return command;
        }
        Given now;
        if (option.value != Value::none) {
            const std::string_view text = reader.take_value(argument, needs_words(option));
            now.read = table.read_alike(option.name);
            now.value = now.read ? read_value(option, text, "") : OptionValue{.text = text};
        }
        if (given[row]) throw UsageError(std::string(argument) + " is given twice");
        given[row] = now;
        if (option.picks_mode) picked = option.mode;
    }
    const RunMode mode = picked.value_or(RunMode::window);
    const std::string switch_name(table.switch_of(mode));

    for (std::size_t row = 0; row < options.size(); ++row) {
        const Option& option = options[row];
        if (!given[row] || table.in_mode(option.name, mode)) continue;
        if (option.mode == RunMode::window) {
            throw UsageError(std::string(option.name) + " is for the window, not for " + switch_name);
        }
        throw UsageError(std::string(option.name) + " works only with " + std::string(table.switch_of(option.mode)));
    }

    std::vector<std::string_view> alternatives;
    std::vector<std::string_view> chosen;
    std::string asked;
    for (const Option& option : options) {
        if (option.mode != mode || !(option.one_of || option.at_most_one)) continue;
        if (was_given(option.name)) chosen.push_back(option.name);
        if (!option.one_of) continue;
        alternatives.push_back(option.name);
        if (!asked.empty()) asked += " or ";
        asked += std::string(option.name) + " " + std::string(option.placeholder);
        if (!option.empty_means.empty()) asked += " (\"\" for " + std::string(option.empty_means) + ")";
    }
    if (chosen.size() > 1) throw UsageError(joined(chosen, " and ") + ": give only one of them");
    if (!alternatives.empty() && chosen.empty()) throw UsageError(switch_name + " needs " + asked);

    for (const Option& option : options) {
        if (option.mode != mode || option.only_with.empty() || !was_given(option.name)) continue;
        if (std::ranges::none_of(option.only_with, was_given)) {
            const std::string when = table.in_other_mode(option) ? " with " + switch_name : "";
            throw UsageError(std::string(option.name) + when + " is for " + joined(option.only_with, " and "));
        }
    }

    CommandLine command;
    command.mode = mode;
    for (const Option& option : options) {
        if (option.mode != mode) continue;
        const std::optional<Given>& it = given[table.first(option.name)];
        if (!it) continue;
        const std::string when = switch_name.empty() ? "" : " with " + switch_name;
        const OptionValue value = it->read ? it->value : read_value(option, it->value.text, when);
        if (is_file(option)) command.files.push_back({&option, fs::path(value.text)});
        if (option.apply) option.apply(command, value);
    }
    return command;
}

std::vector<DecidedOutput> decide_outputs(const CommandLine& command, OutputFiles& outputs) {
    std::vector<const FileOption*> written;
    for (const FileOption& file : command.files) {
        if (file.option->output) written.push_back(&file);
    }
    std::ranges::stable_sort(written, {}, [](const FileOption* file) { return *file->option->output; });
    std::vector<DecidedOutput> decided;
    for (const FileOption* file : written) {
        const Option& option = *file->option;
        OutputFile& output = option.journal ? outputs.add_journal(file->name, std::string(option.name))
                                            : outputs.add(file->name, std::string(option.name));
        decided.push_back({*option.output, option.name, &file->name, &output});
    }
    // Reading the keys and then writing an output over them would lose the
    // file the teacher recorded; "-" is whatever the standard input reads.
    for (const FileOption& file : command.files) {
        if (file.option->value != Value::input_file) continue;
        if (file.name == "-") {
            outputs.refuse_standard_input(file.option->name);
        } else {
            outputs.refuse_input(file.name, file.option->name);
        }
    }
    return decided;
}

void load_key_file(CommandLine& command) {
    const std::optional<fs::path> name = command.file("--keys-file");
    if (!name) return;
    try {
        take_record(command, read_key_file_record(*name));
    } catch (const UnknownKeyToken& unknown) {
        const std::string where = *name == "-" ? std::string("the standard input") : in_quotes(name->string());
        throw UsageError("--keys-file " + where + ", line " + std::to_string(unknown.line) + ": unknown key " +
                         in_quotes(unknown.token) + " (see veludra --help)");
    }
}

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
        if (line.size() + 1 + item.size() > usage_width) {
            text += line + '\n';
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
    left.resize(std::max(help_column, left.size() + 2), ' ');
    std::string text;
    const std::string help = option_help(option, language);
    std::string_view rest = help;
    while (true) {
        const std::size_t end = rest.find('\n');
        text += left + std::string(rest.substr(0, end)) + '\n';
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
        left.assign(help_column, ' ');
    }
    return text;
}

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
    for (std::string_view rest = reserved_keys; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        reserved += "  " + std::string(rest.substr(0, end)) + '\n';
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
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

std::string version_text() { return "veludra " VELUDRA_VERSION "\n"; }

}  // namespace veludra
