// veludra's entry point: reads the command line, runs the program in its
// window or headless, and turns the way it ended into the exit status:
// 0 when it ended (or its script ran out), 1 when it could not run or write
// its files, 2 for a command line that makes no sense.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/command_line.h"
#include "app/program.h"
#include "formats/gif_writer.h"
#include "output/key_journal.h"
#include "session/key_script.h"
#include "output/output_files.h"
#include "formats/png_writer.h"
#include "output/standard_descriptors.h"
#include "session/steering.h"
#include "session/tick_clock.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_run.h"
#include "hosts/headless/trace_recorder.h"
#include "screen/host.h"
#include "screen/screen.h"
#include "shell/key_prompt.h"

#if VELUDRA_WINDOW
#include "hosts/window/window_module.h"
#endif

namespace veludra {
namespace {

constexpr int status_failed = 1;
constexpr int status_usage = 2;

// Real microseconds on a steady clock, for the waits a record keeps (a
// window's only: a build without the window has none).
[[maybe_unused]] std::int64_t real_clock_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<Language> locale_language() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string_view(value != nullptr ? value : "");
    };
    return language_of_locale({.language = variable("LANGUAGE"),
                               .lc_all = variable("LC_ALL"),
                               .lc_messages = variable("LC_MESSAGES"),
                               .lang = variable("LANG")});
}

// --lang, else the locale's language, else Italian.
Language run_language(const CommandLine& command) {
    return command.language ? *command.language : locale_language().value_or(Language::it);
}

// What reading the keys noted, a line each, before the run: the run goes
// on as the notes say.
void tell_notes(const CommandLine& command) {
    for (const std::string& note : command.notes) std::cerr << "veludra: " << note << '\n';
}

// The screenshots of a replay: the --screenshot file for the first marked
// moment (or for the last screen), and NAME-2.png, NAME-3.png ... beside it
// for the marks after the first, added once the key file has told how many
// (at most max_record_marks). Those are names nobody gave, so each must be
// free: nothing there, not even a link, is followed or replaced.
std::vector<OutputFile*> marked_pictures(const CommandLine& command, OutputFiles& outputs,
                                         const DecidedOutput* screenshot) {
    std::vector<OutputFile*> pictures;
    if (screenshot == nullptr) return pictures;
    pictures.push_back(screenshot->file);
    const std::filesystem::path& name = *screenshot->name;
    for (std::size_t n = 2; n <= command.marks.size(); ++n) {
        std::filesystem::path numbered = name;
        numbered.replace_filename(name.stem().string() + "-" + std::to_string(n) + name.extension().string());
        pictures.push_back(&outputs.add_new(numbered, std::string(screenshot->option)));
    }
    if (const std::optional<std::filesystem::path> keys = command.file("--keys-file"); keys && *keys != "-") {
        outputs.refuse_input(*keys, "--keys-file");
    }
    return pictures;
}

// An output that a run has no writer for: the table gave it to the wrong run.
[[noreturn]] void no_writer(const DecidedOutput& output) {
    throw std::logic_error("no writer takes the output of " + std::string(output.option) + " in this run");
}

// The headless run's outputs, each in the place its writer fills.
struct ScriptedOutputs {
    const DecidedOutput* screenshot = nullptr;
    OutputFile* trace = nullptr;
    OutputFile* gif = nullptr;
};

ScriptedOutputs scripted_outputs(const std::vector<DecidedOutput>& decided) {
    ScriptedOutputs outputs;
    for (const DecidedOutput& output : decided) {
        switch (output.output) {
            case Output::screenshot: outputs.screenshot = &output; break;
            case Output::trace: outputs.trace = output.file; break;
            case Output::gif: outputs.gif = output.file; break;
            case Output::record: no_writer(output);
        }
    }
    return outputs;
}

// Every output that the command line names is decided and opened before
// the script runs (a name that cannot be written, two names for one file,
// or an output that is the key file, is refused with nothing run; the key
// file is read after that), and each is handed to its writer: the trace
// streams to its file as the program draws, the GIF is encoded frame by
// frame, the screenshot is written at the end; then all of them are
// committed together, whole or not at all (see output_files.h).
int run_scripted(CommandLine& command) {
    OutputFiles outputs;
    const std::vector<DecidedOutput> decided = decide_outputs(command, outputs);
    load_key_file(command);
    tell_notes(command);
    const ScriptedOutputs taken = scripted_outputs(decided);
    OutputFile* const trace = taken.trace;
    OutputFile* const gif = taken.gif;
    const std::vector<OutputFile*> pictures = marked_pictures(command, outputs, taken.screenshot);

    ReplayTimes times;
    times.key_wait_ticks = std::move(command.key_wait_ticks);
    times.marks = command.marks;
    // Each marked moment is encoded into its picture as it is reached.
    std::size_t pictured = 0;
    const auto picture = [&](const Surface& screen) {
        encode_png(screen, command.image,
                   [file = pictures[pictured]](std::span<const std::byte> bytes) { file->write(bytes); });
        ++pictured;
    };

    const Language language = run_language(command);
    const auto program = [language](Screen& screen) {
        screen.set_language(language);
        return run_program(screen);
    };
    const std::int64_t gif_key_ticks = ticks_of_seconds(command.gif_key_s);
    // A recording (keys that carry their times) is trimmed for slides: its
    // GIF starts at the first lesson and its last frame is held no longer
    // than --gif-hold, however long the class looked at it before leaving.
    const bool recorded = std::ranges::any_of(times.key_wait_ticks, [](auto wait_ticks) { return wait_ticks >= 0; });
    PictureTrims trims;
    trims.frames_from_first_lesson = recorded && !command.gif_from_menu;
    if (command.screenshot_without_prompt) trims.text_row_left_out = key_prompt_row;
    std::optional<TraceFileSink> trace_sink;
    if (trace) trace_sink.emplace(*trace);
    // On the heap, and only for a GIF: the writer holds a screen, and an
    // empty std::optional of it is still written through (GCC 12 zeroes
    // its storage), a whole screen's worth of fresh stack to every run.
    std::unique_ptr<GifWriter> gif_writer;
    if (gif) {
        // The GIF's palette puts first the colours most frames draw, which
        // a run of the same keys finds: the program is a function of its
        // keys, and a run costs little beside encoding the frames.
        GifColourSurvey survey;
        run_headless(command.keys, program, nullptr, &survey, gif_key_ticks, times, trims);
        gif_writer = std::make_unique<GifWriter>([gif](std::span<const std::byte> bytes) { gif->write(bytes); },
                                                 command.image, command.speed, command.gif_hold_s, survey.order());
        if (recorded) gif_writer->cap_last_frame(command.gif_hold_s);
    }
    // The survey's run takes no pictures; this one does (the waits are
    // not copied for it: ten million of them are 40 MB).
    if (!pictures.empty()) {
        times.on_mark = [&](const Surface& screen) {
            if (pictured < pictures.size()) picture(screen);
        };
    }
    const HeadlessRun run = run_headless(std::move(command.keys), program, trace_sink ? &*trace_sink : nullptr,
                                         gif_writer.get(), gif_key_ticks, times, trims);

    // A mark the run did not reach, and a run without marks: the last
    // screen that showed a lesson, for a program that ended after it; else
    // the screen as the run left it.
    const Surface& last = run.last_lesson_screen ? *run.last_lesson_screen : run.surface;
    while (pictured < pictures.size()) picture(last);
    outputs.commit();
    return run.status;
}

// With --record, the key file is decided before the window opens (a name
// that cannot be written, or a disk without room for it, is refused at
// once) and kept as a journal (output/key_journal.h): every key is in the
// journal file as soon as it is read, and however the session ends once
// the window has opened (closed, a signal, the display lost) the journal
// takes the record's name; a window that never opens leaves the record as
// it was, and its journal is removed, so the session can be replayed with --headless
// --keys-file. With --keys or --keys-file the window opens at the moment
// those keys lead to (they count as read, and start the record).
int run_windowed(CommandLine& command) {
#if VELUDRA_WINDOW
    OutputFiles outputs;
    OutputFile* record = nullptr;
    for (const DecidedOutput& output : decide_outputs(command, outputs)) {
        switch (output.output) {
            case Output::record: record = output.file; break;
            case Output::screenshot:
            case Output::trace:
            case Output::gif: no_writer(output);
        }
    }
    load_key_file(command);
    tell_notes(command);
    // The window keeps the keys in its session alone; a record's waits and
    // marks are for a headless replay.
    SessionKeys session(std::move(command.keys));
    command.key_wait_ticks = {};
    std::optional<KeyJournal> journal;
    if (record) {
        journal.emplace(*record, session.keys());
        session.set_journal(&*journal);
    }
    WindowOptions options = command.window;
    options.language = run_language(command);
    options.session = &session;
    int status = 0;
    // The window is open once the program is handed its host: only from
    // then on is there a session whose record takes the file's place.
    bool begun = false;
    try {
        const Language language = options.language;
        status = run_in_window_module(options, [&session, language, &begun](Host& host) {
            begun = true;
            return run_steered(host, session, steered_program(language), real_clock_us);
        });
    } catch (const HostError&) {
        if (record && begun) {
            try {
                outputs.commit();
            } catch (const HostError&) {
                // The display's failure is the one to report.
            }
        }
        throw;
    }
    if (record) outputs.commit();
    return status;
#else
    (void)command;
    throw HostError(
        "this veludra was built without its window (VELUDRA_WINDOW=OFF); "
        "run it with --headless --keys \"KEYS\"");
#endif
}

// The help and the version go to the standard output; a write that fails
// (a full disk, a closed pipe) is an error, not a silent success.
void print(std::string_view text) {
    // A reader that has gone (`veludra --help | true`) is a failed write like
    // any other, not a signal that ends the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    if (standard_descriptor_was_closed(STDOUT_FILENO)) {
        throw HostError("cannot write to the standard output: " + std::string(std::strerror(EBADF)));
    }
    errno = 0;
    std::cout << text << std::flush;
    if (!std::cout) {
        const int error = errno;
        throw HostError(std::string("cannot write to the standard output") +
                        (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    }
}

int run(std::span<const std::string_view> arguments) {
    CommandLine command;
    try {
        command = parse_command_line(arguments);
    } catch (const UsageError& error) {
        std::cerr << "veludra: " << error.what() << '\n';
        return status_usage;
    }

    try {
        switch (command.mode) {
            case RunMode::help:
                // --help stands alone, so only the locale changes its
                // language: English, as written, unless it names another.
                print(usage_text(program_options(), locale_language().value_or(Language::en)));
                return 0;
            case RunMode::version:
                print(version_text());
                return 0;
            case RunMode::headless:
                return run_scripted(command);
            case RunMode::window:
                return run_windowed(command);
        }
    } catch (const UsageError& error) {
        std::cerr << "veludra: " << error.what() << '\n';
        return status_usage;
    } catch (const OutputClash& error) {
        std::cerr << "veludra: " << error.what() << '\n';
        return status_usage;
    } catch (const HostError& error) {
        std::cerr << "veludra: " << error.what() << '\n';
        return status_failed;
    } catch (const std::exception& error) {
        std::cerr << "veludra: internal error: " << error.what() << '\n';
        return status_failed;
    }
    return status_failed;
}

}  // namespace
}  // namespace veludra

int main(int argc, char** argv) {
    veludra::open_closed_standard_descriptors();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return veludra::run(arguments);
}
