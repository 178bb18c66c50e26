// The command line: what veludra was asked to do, parsed before anything runs.
//
// Every option of the program is one row of a table (program_options.cpp):
// its name, the value it takes and that value's range, the run that accepts
// it, the file it names (an input, or an output with the extension its name
// must have) and its lines of --help. The parser, its
// refusals, the deciding of the files, the run and usage_text() all walk the
// table; nothing else lists the options.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/indexed_image.h"
#include "output/output_files.h"
#include "hosts/interactive/window_options.h"
#include "screen/translation.h"
#include "session/trivial_vector.h"

namespace veludra {

enum class RunMode { window, headless, help, version };

// The files a run can write, each the output of one option of the table.
// Each run in main.cpp hands every output to its writer in a switch on
// this enum without a default, which the build turns into an error for an
// output without a case. They are decided in this order, which is also
// the order in which two outputs of one file are named ("--screenshot and
// --trace").
enum class Output { screenshot, trace, gif, record };

struct CommandLine;

// A value as the parser read it: the words after the option, the number
// they make or the index of the choice.
struct OptionValue {
    std::string_view text;
    double number = 0;
    std::size_t choice = 0;
};

// One option as one run takes it. An option that means something else in
// each run (--scale: the window's pixels or the pictures') has a row for
// each; its rows share the name and the kind of value.
struct Option {
    enum class Value { none, text, whole, decimal, choice, input_file, output_file };

    std::string_view name = {};   // "--scale"
    std::string_view alias = {};  // "-h", or empty
    RunMode mode = {};            // the run that accepts it
    // Giving the option picks its run (--headless, --help); help and version
    // stand alone on the command line.
    bool picks_mode = false;

    Value value = Value::none;
    std::string_view placeholder = {};  // in --help: "N", "FILE.png", "\"KEYS\""
    // What "NAME needs ..." says when the value is missing; empty for the
    // usual words of its kind ("a number", "a file name", "whole or sharp").
    std::string_view needs = {};
    double low = 0, high = 0;                        // whole and decimal: the range, both ends in it
    std::string_view unit = {};                      // decimal: "seconds", said after the range
    std::span<const std::string_view> choices = {};  // choice: the words it takes

    // output_file: the output it is, the extension the name must end in (""
    // for any) and what the file holds, for the message about a wrong one
    // ("a PNG").
    std::optional<Output> output = {};
    std::string_view extension = {};
    std::string_view format = {};
    // The output is written as a journal, as it goes (OutputFiles::add_journal).
    bool journal = false;

    // In its run, exactly one of the options marked one_of must be given.
    // empty_means is what an empty value gives, for the message that asks
    // for one of them ("none": --keys "KEYS" ("" for none)).
    bool one_of = false;
    std::string_view empty_means = {};
    // In its run, at most one of the options marked at_most_one (or one_of)
    // may be given, and none is needed.
    bool at_most_one = false;
    // The option only matters with one of these options (outputs); given
    // without any of them, it is refused.
    std::span<const std::string_view> only_with = {};
    // Options that cannot go with this one in its run (--paper with
    // --palette: two answers to one question); each such pair is listed
    // once, on one of its two rows, and refused with status 2 naming both.
    std::span<const std::string_view> not_with = {};

    // Its lines of --help, one '\n' between lines; "{range}" stands for
    // "LOW to HIGH".
    std::string_view help = {};

    // Puts a parsed value in the command (the parser keeps the files).
    void (*apply)(CommandLine&, const OptionValue&) = nullptr;
};

// A file that an input_file or output_file option names.
struct FileOption {
    const Option* option;
    std::filesystem::path name;
};

struct CommandLine {
    RunMode mode = RunMode::window;
    // The window run: scale, full screen, scaling and speed. session is
    // left for the caller, which owns the keys that --record writes.
    WindowOptions window;

    // The headless run, and the window's first moment. The keys come from
    // --keys (already parsed here) or from --keys-file, which load_key_file
    // reads when the run starts, with a record's times and marks.
    KeyList keys;                           // key strings, oldest first
    TrivialVector<std::int32_t> key_wait_ticks;  // one a key: the ticks the lesson waited, negative where not given
    std::vector<std::size_t> marks;   // the marked moments: how many keys had been read
    ImageStyle image;               // --scale and --paper, for the screenshot and the GIF
    double speed = 1;               // the GIF's pace; the program's own ticks never change
    double gif_hold_s = 3;          // how long the GIF shows its last frame
    double gif_key_s = 0;           // how long the GIF shows the screen at each key read
    bool gif_from_menu = false;     // a recording's GIF starts at the menu, not at the first lesson
    bool screenshot_without_prompt = false;  // the key prompt's line left out, for a worksheet

    // What the keys' reading noted (a wait capped at an hour, a record's
    // torn last line), each a line for the user, naming where.
    std::vector<std::string> notes;

    // --lang; unset, the run takes the locale's language, else Italian.
    std::optional<Language> language;

    // Every file the command names, inputs and outputs, in the table's order.
    std::vector<FileOption> files;

    // The file the option names ("--trace"), if it was given.
    std::optional<std::filesystem::path> file(std::string_view option) const;
};

// A command line that makes no sense; what() is the one-line reason.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int max_scale = 16;  // the window's; exports stop at max_export_scale
inline constexpr double min_speed = 0.25;
inline constexpr double max_speed = 8;
inline constexpr double max_gif_hold_s = 600;
inline constexpr double max_gif_key_s = 60;

// veludra's options, in the order --help lists them.
std::span<const Option> program_options();
// Whether the option stands alone on the command line (--help, --version).
bool stands_alone(const Option& option);

// The arguments after the program's name, read by the table's options.
// --help (or -h) and --version stand alone. Throws UsageError.
CommandLine parse_command_line(std::span<const std::string_view> arguments,
                               std::span<const Option> options = program_options());

// One output of a parsed command, decided as a file.
struct DecidedOutput {
    Output output;
    std::string_view option;            // "--trace", for messages
    const std::filesystem::path* name;  // as given, in the command
    OutputFile* file;
};

// The outputs of a parsed command, decided: each output file it names is
// added to `outputs` (which decides it as a file, see output_files.h) in the
// order of Output, and then every input file it names is compared with
// them, so that a run never writes over what it reads. Returns them in that
// order. Throws OutputClash ("--screenshot and --trace name the same file",
// "--keys-file and --trace ...") or HostError.
std::vector<DecidedOutput> decide_outputs(const CommandLine& command, OutputFiles& outputs);

// Reads the keys of --keys-file into command.keys (nothing without it),
// and what its reading noted into command.notes. Throws UsageError for an
// unknown key (naming its line), HostError when it cannot be read or holds
// more than a record may.
void load_key_file(CommandLine& command);

// An option's lines of --help, its range written in, in English or in the
// language given (translation.h; a text without a translation stays English).
std::string option_help(const Option& option, Language language = Language::en);

// The text of --help, ending in a newline; the usage lines themselves (the
// options' names and placeholders) are the same in every language.
std::string usage_text(std::span<const Option> options = program_options(), Language language = Language::en);
// The text of --version, ending in a newline.
std::string version_text();

}  // namespace veludra
