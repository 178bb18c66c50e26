// The parser that walks the table of options (program_options.cpp), and the
// deciding of the files a parsed command names.
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "app/option_words.h"
#include "output/quoting.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using Value = Option::Value;

// Turns the words of the command line into a CommandLine by walking the table of options, then
// settles the files it names. ArgumentReader hands out the words, Table finds their rows, and
// parse_command_line keeps what was given until the run is known, since the option that picks it
// may come last. Only then are the rules between options checked and the values applied.
// decide_outputs works on the finished command, adding outputs before it compares inputs with
// them. The results point into the table and the command, so both must outlive them.
bool is_file(const Option& option) {
    return option.value == Value::input_file || option.value == Value::output_file;
}
std::string range_text(const Option& option) { return number_text(option.low) + " to " + number_text(option.high); }

// Folds only A to Z, whatever the locale, and leaves other bytes alone. read_value folds just the
// user's extension, so "x.PNG" passes for ".png", but an extension in the table must itself be in
// lower case.
std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// What "--scale needs ..." says.
std::string needs_words(const Option& option) {
    // The row's own words win over the usual ones of its kind.
    if (!option.needs.empty()) return std::string(option.needs);
    switch (option.value) {
        case Value::whole:
        case Value::decimal:
            // With the unit "seconds" this gives "a number of seconds".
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
    // Only what read_value tests is compared. Rows may still differ in apply or help, because
    // parse_command_line later takes those from the row of the run.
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
            // from_chars skips no blanks and takes no plus sign, and a number too big for int
            // comes back as an error.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            // Reading stops at the first character that does not fit, so the end has to be
            // compared too: "12x" yields 12 but leaves the x, and is refused.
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
            // In the fixed format "1e3" is read only up to the e, so the end test below refuses
            // it.
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
            // The range test is written as a negation because from_chars also accepts "nan".
            // Comparisons with it are false, so it is refused here, where number < low || number >
            // high would let it through.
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
            // The word must match exactly, capitals included. What is kept is its index, so the
            // order of the choices in a row matters to the apply that reads it.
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

// A cursor over the arguments. It holds views, not copies, so the caller's strings must live as
// long as the words taken from it.
class ArgumentReader {
public:
    explicit ArgumentReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    bool done() const { return next_ == arguments_.size(); }
    // Needs done() to be false; there is no bounds check here.
    std::string_view take() { return arguments_[next_++]; }

    // The value after an option. A following option is not taken for one,
    // so that `--screenshot --trace t` names the missing value.
    std::string_view take_value(std::string_view option, const std::string& what) {
        // Only two dashes mark a following option. "-" and "-1" are taken as values, so a negative
        // number reaches the range check and gets its message.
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
    // Looks for the main name alone, not the alias, and gives null when the run has no such row.
    const Option* in_mode(std::string_view name, RunMode mode) const {
        for (const Option& option : options_) {
            if (option.name == name && option.mode == mode) return &option;
        }
        return nullptr;
    }
    // Whether every row of the name checks a value as the first does.
    bool read_alike(std::string_view name) const {
        // The name must be in the table, as first() would otherwise give npos as the index. The
        // parser passes the name of a row it has just found.
        const Option& first_row = options_[first(name)];
        return std::ranges::all_of(options_, [&](const Option& option) {
            return option.name != name || check_alike(option, first_row);
        });
    }
    // Tells whether a refusal has to say which run it speaks of.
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
    // Until read is true only the text in it counts; number and choice still hold their defaults.
    OptionValue value = {};
    bool read = false;  // value already checked
};

}  // namespace

// Goes by the run, not by picks_mode, which --headless sets as well.
bool stands_alone(const Option& option) {
    return option.mode == RunMode::help || option.mode == RunMode::version;
}

// Joining "whole" and "sharp" with " or " gives "whole or sharp"; no words give an empty text.
std::string joined(std::span<const std::string_view> words, std::string_view between) {
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty()) text += between;
        text += word;
    }
    return text;
}

// to_chars writes the shortest digits that read back as the same double, with a point in every
// locale: 16 gives "16" and 0.25 gives "0.25". It adds no terminating zero, hence the end pointer.
std::string number_text(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

std::optional<fs::path> CommandLine::file(std::string_view option) const {
    for (const FileOption& file : files) {
        if (file.option->name == option) return file.name;
    }
    return std::nullopt;
}

// Works in passes: collect the words, refuse options foreign to the run, check the groups and
// pairs, then build the command. The first problem found throws, so the order of the passes
// decides which message the user sees.
CommandLine parse_command_line(std::span<const std::string_view> arguments, std::span<const Option> options) {
    const Table table(options);
    // One slot for each row, but only the first row of a name is used. An option with a row in
    // each run therefore has a single slot, and a repeat is noticed even when one of the two is
    // written as the alias.
    std::vector<std::optional<Given>> given(options.size());
    const auto was_given = [&](std::string_view name) {
        const std::size_t row = table.first(name);
        // A name that is not in the table counts as not given, so only_with and not_with may name
        // one without an index going out of range.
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
            // Counts the whole line, so "--help" is refused after other options as well as before
            // them.
            if (arguments.size() != 1) throw UsageError(std::string(argument) + " takes no other arguments");
            CommandLine command;
            command.mode = option.mode;
            return command;
        }
        Given now;
        if (option.value != Value::none) {
            const std::string_view text = reader.take_value(argument, needs_words(option));
            now.read = table.read_alike(option.name);
            // Where the rows differ only the text is kept, and it is checked in the last pass
            // against the row of the run.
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
        // After this loop each given name has a row in the chosen run, so the later passes can
        // skip the rows of the other runs.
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
        // Both kinds of group go into the same list, so an option marked one_of and another marked
        // at_most_one also exclude each other.
        if (was_given(option.name)) chosen.push_back(option.name);
        if (!option.one_of) continue;
        alternatives.push_back(option.name);
        if (!asked.empty()) asked += " or ";
        asked += std::string(option.name) + " " + std::string(option.placeholder);
        // An option whose empty value has a meaning shows it, as in --keys "KEYS" ("" for none).
        if (!option.empty_means.empty()) asked += " (\"\" for " + std::string(option.empty_means) + ")";
    }
    if (chosen.size() > 1) throw UsageError(joined(chosen, " and ") + ": give only one of them");
    if (!alternatives.empty() && chosen.empty()) throw UsageError(switch_name + " needs " + asked);

    for (const Option& option : options) {
        if (option.mode != mode || !was_given(option.name)) continue;
        for (const std::string_view other : option.not_with) {
            if (was_given(other)) {
                throw UsageError(std::string(option.name) + " and " + std::string(other) + " cannot go together");
            }
        }
    }

    for (const Option& option : options) {
        if (option.mode != mode || option.only_with.empty() || !was_given(option.name)) continue;
        // One of the listed options is enough.
        if (std::ranges::none_of(option.only_with, was_given)) {
            // The run is named only when the option exists in another run too, where this limit
            // may not hold.
            const std::string when = table.in_other_mode(option) ? " with " + switch_name : "";
            throw UsageError(std::string(option.name) + when + " is for " + joined(option.only_with, " and "));
        }
    }

    CommandLine command;
    command.mode = mode;
    // Values are applied in the order of the table, not of the command line, so the order in which
    // the user writes the options does not change the result.
    for (const Option& option : options) {
        if (option.mode != mode) continue;
        // The slot belongs to the first row of the name, while option is the row of this run; its
        // range, file kind and apply are the ones that count.
        const std::optional<Given>& it = given[table.first(option.name)];
        if (!it) continue;
        const std::string when = switch_name.empty() ? "" : " with " + switch_name;
        const OptionValue value = it->read ? it->value : read_value(option, it->value.text, when);
        // For a file option the text becomes the name as given. The stored pointer leads to the
        // caller's table, not to a copy.
        if (is_file(option)) command.files.push_back({&option, fs::path(value.text)});
        if (option.apply) option.apply(command, value);
    }
    return command;
}

// The result holds pointers to names inside command.files and to files that outputs handed back,
// so the command's file list must not change while the result is in use.
std::vector<DecidedOutput> decide_outputs(const CommandLine& command, OutputFiles& outputs) {
    std::vector<const FileOption*> written;
    for (const FileOption& file : command.files) {
        // Rows without an output must be left out here, because the sort and the loop below
        // dereference it unchecked.
        if (file.option->output) written.push_back(&file);
    }
    // Sorts by the order of the enum's values; files of the same output keep the order of the
    // table.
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
        // This needs a second loop: an input may stand before an output in the table, and it can
        // be compared only with outputs already added.
        if (file.option->value != Value::input_file) continue;
        if (file.name == "-") {
            outputs.refuse_standard_input(file.option->name);
        } else {
            outputs.refuse_input(file.name, file.option->name);
        }
    }
    return decided;
}

}  // namespace veludra
