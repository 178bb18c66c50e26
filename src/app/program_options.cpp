// The program's options, one row each (see command_line.h), and what each
// puts in the command; also the reading of --keys-file, which fills the
// command as --keys does.
#include <algorithm>
#include <utility>

#include "app/command_line.h"
#include "output/key_files.h"
#include "output/quoting.h"
#include "session/key_script.h"
#include "session/room_palette.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using Value = Option::Value;

// The order is part of the meaning: the --scaling row receives the chosen word as its position
// here and uses that position to index its own array of Scaling values. A word added, removed or
// moved here needs the same change there.
constexpr std::string_view scalings[] = {"whole", "sharp", "area"};
// For the headless options that shape either picture: --scale, --paper and --palette all write
// into command.image, which both the PNG encoding and the GIF writer take.
constexpr std::string_view pictures[] = {"--screenshot", "--gif"};
// For --gif-hold, --gif-menu and --gif-key-time, whose values matter only to the timing or the
// start of the GIF.
constexpr std::string_view gif_only[] = {"--gif"};
// Excluded by --paper, because both options set command.image.palette: given together, whichever
// was applied last would silently win.
constexpr std::string_view palette_option[] = {"--palette"};
constexpr std::string_view screenshot_only[] = {"--screenshot"};

// Serves the --lang rows of both runs. Until it is called command.language stays empty, and that
// emptiness is what lets main.cpp fall back to the locale and then to Italian.
void apply_language(CommandLine& command, const OptionValue& value) {
    // The position of the code in language_codes is taken directly as the enumerator's value, with
    // no table between them, so language_codes and Language must keep the same order: position 0
    // becomes the language whose value is 0.
    command.language = static_cast<Language>(value.choice);
}

// `where` begins each of the record's notes ("--keys: ").
void take_record(CommandLine& command, KeyRecord record, const std::string& where) {
    // Keys, waits and marks are replaced together, since they describe one and the same record: a
    // second call would drop the first record's keys rather than add to them. The record is a
    // by-value parameter, so its lists can be moved out instead of copied, which matters for files
    // of millions of keys.
    command.keys = std::move(record.keys);
    // The waits also tell what kind of keys these are: main.cpp treats a headless run as a
    // recording as soon as one wait is 0 or more, and then trims its GIF.
    command.key_wait_ticks = std::move(record.wait_ticks);
    command.marks = std::move(record.marks);
    // Notes are appended, unlike the lists above, so those already in the command survive. With
    // `where` as "--keys: ", a note N is stored as "--keys: N", and main.cpp prints it before the
    // run as "veludra: --keys: N".
    for (const std::string& note : record.notes) command.notes.push_back(where + note);
}

// Serves the --keys rows of both runs. The key errors caught here become UsageError, which
// main.cpp reports as a command line that makes no sense, with exit status 2; left as they are,
// they would miss that handler.
void apply_keys(CommandLine& command, const OptionValue& value) {
    try {
        // The script is parsed in full before take_record is entered, so a bad token leaves the
        // command's keys, waits, marks and notes as they were.
        take_record(command, parse_key_script_record(value.text), "--keys: ");
    } catch (const UnknownKeyToken& unknown) {
        // No line number is given here, unlike for --keys-file: the keys stand on the command line
        // itself, and the quoted token is enough to find the mistake.
        throw UsageError("--keys: unknown key " + token_in_quotes(unknown.token) + " (see veludra --help)");
    } catch (const KeyFileTooLarge& large) {
        throw UsageError("--keys: " + std::string(large.what()));
    }
}

// A table of our own rather than a command-line library (CLI11 and its
// kind): the one-line messages, which of two mistakes is named, and every
// byte of --help are what the program promises and its tests check, and a
// general library words and lays them out its own way. The table is small,
// and the parser that walks it (command_line.cpp) fits on a page.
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
     .help = "whole: whole factors only;\n"
             "sharp: the largest whole factor, then a smooth step\n"
             "to fill the screen; area: each pixel the average of\n"
             "the screen pixels it covers, whole factors where\n"
             "they fill the screen (the default)",
     .apply = [](CommandLine& c, const OptionValue& v) {
         // Must list the values in the order of the words in `scalings`: "sharp" is at position 1
         // there and picks Scaling::sharp here. Going through this array keeps the option
         // independent of the numeric values of Scaling, while --lang and --palette convert the
         // position directly.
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
         // The pace is stored twice: as a float for the window's options, and below, unrounded, in
         // command.speed. The headless --speed row sets only command.speed, which is what the GIF
         // writer is given.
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
             "on any number of lines, at most 10,000,000 keys;\n"
             "# starts a comment"},
    {.name = "--screenshot", .mode = RunMode::headless, .value = Value::output_file, .placeholder = "FILE.png",
     .output = Output::screenshot, .extension = ".png", .format = "a PNG",
     .help = "write the final screen as an indexed PNG"},
    {.name = "--no-prompt", .mode = RunMode::headless, .only_with = screenshot_only,
     .help = "leave the key prompt line out of the screenshot,\n"
             "for a worksheet",
     .apply = [](CommandLine& c, const OptionValue&) { c.screenshot_without_prompt = true; }},
    {.name = "--gif", .mode = RunMode::headless, .value = Value::output_file, .placeholder = "FILE.gif",
     .output = Output::gif, .extension = ".gif", .format = "a GIF",
     .help = "write the run as an animated GIF that loops"},
    {.name = "--gif-hold", .mode = RunMode::headless, .value = Value::decimal, .placeholder = "SECONDS", .low = 0,
     .high = max_gif_hold_s, .unit = "seconds", .only_with = gif_only,
     .help = "show the GIF's last frame this long (default 3); a\n"
             "recording's, whatever the class waited there",
     .apply = [](CommandLine& c, const OptionValue& v) { c.gif_hold_s = v.number; }},
    {.name = "--gif-menu", .mode = RunMode::headless, .only_with = gif_only,
     .help = "start a recording's GIF at the menu (by default it\n"
             "starts at the first lesson's screen)",
     .apply = [](CommandLine& c, const OptionValue&) { c.gif_from_menu = true; }},
    {.name = "--gif-key-time", .mode = RunMode::headless, .value = Value::decimal, .placeholder = "SECONDS",
     .low = 0, .high = max_gif_key_s, .unit = "seconds", .only_with = gif_only,
     .help = "show the screen this long at each key the program\n"
             "reads, as a pupil would look before pressing it\n"
             "(default 0: keys take no time)",
     .apply = [](CommandLine& c, const OptionValue& v) { c.gif_key_s = v.number; }},
    {.name = "--scale", .mode = RunMode::headless, .value = Value::whole, .placeholder = "N", .low = 1,
     .high = max_export_scale, .only_with = pictures, .help = "the screenshot's and the GIF's pixel size, {range}",
     .apply = [](CommandLine& c, const OptionValue& v) { c.image.scale = static_cast<int>(v.number); }},
    {.name = "--paper", .mode = RunMode::headless, .only_with = pictures, .not_with = palette_option,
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
    // Comparing the two conditions for equality catches a mistake in either direction while
    // compiling: a row that takes an output file but names no Output, and a row that names an
    // Output but takes something else. --record passes as true == true, --keys-file, an input
    // file, as false == false.
    return (option.value == Value::output_file) == option.output.has_value();
}));

}  // namespace

// The view refers to a constant table that lives as long as the program, so callers may keep it. A
// name alone does not identify a row: --scale, --palette, --speed, --keys, --keys-file and --lang
// each have one row per run, with their own limits or effects, so a search must also look at the
// mode.
std::span<const Option> program_options() { return options; }

// The --keys-file rows have no `apply`, so the file is read by this separate call. main.cpp makes
// it once the outputs are decided and before it prints the notes or uses the keys: the notes
// gathered here would otherwise go untold, and the run would start without its keys.
void load_key_file(CommandLine& command) {
    const std::optional<fs::path> name = command.file("--keys-file");
    // Without --keys-file nothing is touched, so keys that --keys has already put in the command
    // stay there.
    if (!name) return;
    // This text names the source in both the notes and the error. The standard input is written
    // without quotes, which keeps it apart from a file's name.
    const std::string where = *name == "-" ? std::string("the standard input") : in_quotes(name->string());
    try {
        // A note N about the standard input is stored as "the standard input, N". As with --keys,
        // the reading finishes before the command is changed.
        take_record(command, read_key_file_record(*name), where + ", ");
    } catch (const UnknownKeyToken& unknown) {
        throw UsageError("--keys-file " + where + ", line " + std::to_string(unknown.line) + ": unknown key " +
                         token_in_quotes(unknown.token) + " (see veludra --help)");
    }
}

}  // namespace veludra
