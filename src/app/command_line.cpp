#include "app/command_line.h"

#include <charconv>

#include "hosts/headless/key_script.h"
#include "hosts/headless/quoting.h"

namespace veludra {
namespace {

class ArgumentReader {
public:
    explicit ArgumentReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    bool done() const { return next_ == arguments_.size(); }
    std::string_view take() { return arguments_[next_++]; }

    // The value after an option. A following option is not taken for one,
    // so that `--screenshot --trace t` names the missing value.
    std::string_view take_value(std::string_view option, std::string_view what) {
        if (done() || arguments_[next_].starts_with("--")) {
            throw UsageError(std::string(option) + " needs " + std::string(what));
        }
        return take();
    }

private:
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
};

int parse_scale(std::string_view text) {
    int scale = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    if (error != std::errc{} || end != text.data() + text.size() || scale < 1 || scale > max_scale) {
        throw UsageError("--scale wants a whole number from 1 to " + std::to_string(max_scale) +
                         ", not " + in_quotes(text));
    }
    return scale;
}

std::filesystem::path parse_path(std::string_view option, std::string_view text) {
    if (text.empty()) throw UsageError(std::string(option) + " needs a file name");
    return std::filesystem::path(text);
}

template <typename T>
void set_once(std::optional<T>& slot, std::string_view option, T value) {
    if (slot) throw UsageError(std::string(option) + " is given twice");
    slot = std::move(value);
}

CommandLine just(RunMode mode) {
    CommandLine command;
    command.mode = mode;
    return command;
}

// Compared by name: both made absolute where the working folder still exists.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    const std::filesystem::path absolute_a = std::filesystem::absolute(a, error);
    const std::filesystem::path absolute_b = std::filesystem::absolute(b, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    return absolute_a.lexically_normal() == absolute_b.lexically_normal();
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    bool headless = false;
    bool fullscreen = false;
    std::optional<std::string_view> keys;
    std::optional<int> scale;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> trace;

    ArgumentReader reader(arguments);
    while (!reader.done()) {
        const std::string_view argument = reader.take();
        if (argument == "--help") return just(RunMode::help);
        if (argument == "--version") return just(RunMode::version);
        if (argument == "--headless") {
            headless = true;
        } else if (argument == "--fullscreen") {
            fullscreen = true;
        } else if (argument == "--keys") {
            set_once(keys, argument, reader.take_value(argument, "a value (the key names, \"\" for none)"));
        } else if (argument == "--screenshot") {
            set_once(screenshot, argument, parse_path(argument, reader.take_value(argument, "a file name")));
        } else if (argument == "--trace") {
            set_once(trace, argument, parse_path(argument, reader.take_value(argument, "a file name")));
        } else if (argument == "--scale") {
            set_once(scale, argument, parse_scale(reader.take_value(argument, "a number")));
        } else if (argument.starts_with("-")) {
            throw UsageError("unknown option " + in_quotes(argument));
        } else {
            throw UsageError("unexpected argument " + in_quotes(argument));
        }
    }

    CommandLine command;
    if (!headless) {
        if (keys) throw UsageError("--keys works only with --headless");
        if (screenshot) throw UsageError("--screenshot works only with --headless");
        if (trace) throw UsageError("--trace works only with --headless");
        command.mode = RunMode::window;
        command.window.scale = scale.value_or(0);
        command.window.fullscreen = fullscreen;
        return command;
    }

    if (scale) throw UsageError("--scale is for the window, not for --headless");
    if (fullscreen) throw UsageError("--fullscreen is for the window, not for --headless");
    if (!keys) throw UsageError("--headless needs --keys \"KEYS\" (\"\" for none)");
    if (screenshot && trace && same_file(*screenshot, *trace)) {
        throw UsageError("--screenshot and --trace name the same file");
    }
    try {
        command.keys = parse_key_script(*keys);
    } catch (const UnknownKeyToken& unknown) {
        throw UsageError("--keys: unknown key " + in_quotes(unknown.token) + " (see veludra --help)");
    }
    command.mode = RunMode::headless;
    command.screenshot = std::move(screenshot);
    command.trace = std::move(trace);
    return command;
}

std::string usage_text() {
    // An option added here goes in the manual page too, data/veludra.6 (tests/install compares them).
    return "usage: veludra [--scale N] [--fullscreen]\n"
           "       veludra --headless --keys \"KEYS\" [--screenshot FILE.png] [--trace FILE]\n"
           "       veludra --help | --version\n"
           "\n"
           "Without --headless, veludra opens its window: the lessons on triangles,\n"
           "driven by the keyboard (cursor up and down, Enter, Esc). F11 or Alt+Enter\n"
           "switches to full screen and back.\n"
           "\n"
           "  --scale N              draw each screen pixel as N x N pixels (1 to " +
           std::to_string(max_scale) +
           ";\n"
           "                         the default is the largest that fits the display)\n"
           "  --fullscreen           start in full screen\n"
           "  --headless             run without a window, on a virtual clock, with the\n"
           "                         keys of --keys; the run stops when the program ends\n"
           "                         or waits for a key after the last one\n"
           "  --keys \"KEYS\"          key names separated by blanks: up down left right\n"
           "                         enter esc space tab backspace minus home end pgup\n"
           "                         pgdn ins del f1 ... f12, or one character (\"\" for none)\n"
           "  --screenshot FILE.png  write the final screen as a 640 x 480 PNG\n"
           "  --trace FILE           write every screen operation, one line each\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "\n"
           "Exit status: 0 when the program ends or its keys run out, 1 when it cannot\n"
           "run or write its files, 2 for a wrong command line.\n";
}

std::string version_text() { return "veludra " VELUDRA_VERSION "\n"; }

}  // namespace veludra
