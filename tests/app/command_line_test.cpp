/*
 * Checks what command lines parse to, and what they are refused with, mostly against tables of
 * cases. The tests follow the order a run keeps: parse_command_line turns the words into a
 * CommandLine, decide_outputs compares the output names as files, and load_key_file then reads the
 * keys of a key file. A refusal can come from either of the first two steps, so refusal() runs
 * both and returns one message. The option table is an argument of the parser, which lets some
 * tests add an option of their own.
 */
#include "app/command_line.h"
#include "session/room_palette.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"
#include "screen/host.h"
#include "usage_error_cases.h"

namespace veludra {
namespace {

// The views point into arguments, which for many tests is a temporary that dies with the calling
// statement. Those tests read the CommandLine afterwards, so text it keeps must not be a view of
// these words.
CommandLine parse(const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return parse_command_line(views);
}

// The length has to be given: from the literal alone the constructor would stop at the leading NUL
// and make an empty string.
const std::string down("\0P", 2);

// The braces of a row fill the fields by position, so a headless row that expects keys must write
// out 0 and false before them, while one that expects none can stop at the mode. Scale 0 is what a
// command line without --scale gives.
struct AcceptedCase {
    std::vector<std::string> arguments;
    RunMode mode;
    int scale = 0;
    bool fullscreen = false;
    std::vector<std::string> keys = {};
    std::string screenshot = {};  // "" for none
    std::string trace = {};       // "" for none
};

// GoogleTest finds this through the argument's type, so it must stay in the namespace of
// AcceptedCase. A failing case then shows its command line instead of raw bytes.
void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << testing::describe(c.arguments); }

class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, ParsesToItsOptions) {
    const AcceptedCase& expected = GetParam();
    const CommandLine command = parse(expected.arguments);
    EXPECT_EQ(command.mode, expected.mode);
    EXPECT_EQ(command.window.scale, expected.scale);
    EXPECT_EQ(command.window.fullscreen, expected.fullscreen);
    EXPECT_EQ(command.keys, expected.keys);
    // An option that was not given has no file; value_or turns that into the "" by which a row
    // says it expects none.
    EXPECT_EQ(command.file("--screenshot").value_or("").string(), expected.screenshot);
    EXPECT_EQ(command.file("--trace").value_or("").string(), expected.trace);
}

// The rows also fix how words are read. Key names match in any case but single letters keep
// theirs: "DOWN Enter X x" gives down, "\r", "X", "x". A "-" after --keys is the minus key, an
// empty --keys is valid and gives no keys, the options may come in any order, and .PNG is as good
// as .png.
INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedCommandLine,
    ::testing::Values(
        AcceptedCase{{}, RunMode::window},
        AcceptedCase{{"--scale", "3"}, RunMode::window, 3},
        AcceptedCase{{"--fullscreen", "--scale", "16"}, RunMode::window, 16, true},
        AcceptedCase{{"--scale", "1"}, RunMode::window, 1},
        AcceptedCase{{"--headless", "--keys", ""}, RunMode::headless},
        AcceptedCase{{"--headless", "--keys", "down down enter", "--screenshot", "shot.png",
                      "--trace", "out/trace.txt"},
                     RunMode::headless, 0, false, {down, down, "\r"}, "shot.png", "out/trace.txt"},
        AcceptedCase{{"--headless", "--keys", "DOWN Enter X x", "--screenshot", "SHOT.PNG"},
                     RunMode::headless, 0, false, {down, "\r", "X", "x"}, "SHOT.PNG"},
        AcceptedCase{{"--trace", "t", "--keys", "-", "--headless"},
                     RunMode::headless, 0, false, {"-"}, "", "t"},
        AcceptedCase{{"--help"}, RunMode::help},
        AcceptedCase{{"-h"}, RunMode::help},
        AcceptedCase{{"--version"}, RunMode::version}),
    testing::ArgumentsName());

// The options that are neither keys nor files, in both modes.
TEST(WindowOptionsFromTheCommandLine, TakeScalingSpeedAndRecord) {
    const CommandLine plain = parse({});
    // Scaling stays unset rather than taking a default value, so a caller can tell "not given"
    // from each of the named choices.
    EXPECT_FALSE(plain.window.scaling.has_value());
    EXPECT_EQ(plain.window.speed, 1.0f);
    EXPECT_FALSE(plain.file("--record").has_value());
    EXPECT_EQ(plain.window.session, nullptr);
    EXPECT_TRUE(plain.keys.empty());

    const CommandLine sharp = parse({"--scaling", "sharp", "--speed", "0.25", "--record", "class.keys"});
    EXPECT_EQ(sharp.window.scaling, Scaling::sharp);
    // The speeds tried here are powers of two, which a float holds exactly, so comparing with
    // EXPECT_EQ is sound.
    EXPECT_EQ(sharp.window.speed, 0.25f);
    EXPECT_EQ(sharp.file("--record").value_or("").string(), "class.keys");
    EXPECT_EQ(parse({"--scaling", "whole", "--speed", "8"}).window.scaling, Scaling::whole);
    EXPECT_EQ(parse({"--speed", "8"}).window.speed, 8.0f);
    EXPECT_EQ(parse({"--speed", ".5"}).window.speed, 0.5f);
    EXPECT_EQ(plain.window.palette, RoomPalette::standard);
    // Only the first entry names std::pair: the list's element type is deduced from it, and the
    // bare braces of the others convert to that type.
    for (const auto& [name, palette] : {std::pair{"standard", RoomPalette::standard},
                                        {"projector", RoomPalette::projector}, {"paper", RoomPalette::paper}}) {
        EXPECT_EQ(parse({"--palette", name}).window.palette, palette) << name;
    }
}

TEST(HeadlessOptionsFromTheCommandLine, TakeTheExportsStyleAndPace) {
    const CommandLine plain = parse({"--headless", "--keys", "", "--gif", "a.gif"});
    EXPECT_EQ(plain.file("--gif").value_or("").string(), "a.gif");
    // Pictures default to scale 1, unlike the window, whose scale is 0 when none is given.
    EXPECT_EQ(plain.image, (ImageStyle{1, RoomPalette::standard}));
    EXPECT_EQ(plain.speed, 1.0);
    EXPECT_EQ(plain.gif_hold_s, 3.0);
    EXPECT_EQ(plain.gif_key_s, 0.0);
    EXPECT_EQ(parse({"--headless", "--keys", "", "--gif", "a.gif", "--gif-key-time", "0.75"}).gif_key_s, 0.75);
    EXPECT_FALSE(plain.file("--keys-file").has_value());

    const CommandLine styled = parse({"--headless", "--keys-file", "-", "--gif", "b.GIF", "--screenshot",
                                      "b.png", "--scale", "8", "--paper", "--speed", "2.5", "--gif-hold", "0"});
    // --paper alone selects the same palette as --palette paper.
    EXPECT_EQ(styled.image, (ImageStyle{8, RoomPalette::paper}));
    for (const auto& [name, palette] : {std::pair{"standard", RoomPalette::standard},
                                        {"projector", RoomPalette::projector}, {"paper", RoomPalette::paper}}) {
        EXPECT_EQ(parse({"--headless", "--keys", "", "--screenshot", "a.png", "--palette", name}).image.palette,
                  palette)
            << name;
    }
    EXPECT_EQ(styled.speed, 2.5);
    EXPECT_EQ(styled.gif_hold_s, 0.0);
    EXPECT_EQ(styled.file("--keys-file").value_or("").string(), "-");
    // The parser only notes the key file's name, here "-"; the keys stay empty until load_key_file
    // is called.
    EXPECT_TRUE(styled.keys.empty());
    // The window's scale is not the export's.
    EXPECT_EQ(styled.window.scale, 0);

    // --speed without a GIF is allowed: it changes nothing the run writes.
    EXPECT_EQ(parse({"--headless", "--keys", "", "--speed", "4"}).speed, 4.0);
}

// Runs a test in a fresh folder of its own, so that deciding the outputs
// (which opens their temporaries) touches nothing else.
class InTempFolder {
public:
    // The old folder is remembered before the move, and the move waits for the constructor's body,
    // when both members exist.
    InTempFolder() : home_(std::filesystem::current_path()) { std::filesystem::current_path(folder.path()); }
    // The body runs before the members are destroyed, so the process has already left the folder
    // when the TempFolder goes.
    ~InTempFolder() { std::filesystem::current_path(home_); }
    // The current folder belongs to the whole process, and a copy would change it back a second
    // time, perhaps in the middle of another test.
    InTempFolder(const InTempFolder&) = delete;
    InTempFolder& operator=(const InTempFolder&) = delete;
    testing::TempFolder folder;

private:
    std::filesystem::path home_;
};

// Why a command line is refused before anything runs: by the parser, or
// when its outputs are decided as files. "" when it is not.
std::string refusal(const std::vector<std::string>& arguments, std::span<const Option> options = program_options()) {
    // Only the two kinds of refusal are turned into text. An exception of another type, such as a
    // file error, passes through and fails the test that called.
    try {
        const CommandLine command = parse_command_line(std::vector<std::string_view>(arguments.begin(), arguments.end()),
                                                       options);
        // Declared inside the try block, so it is destroyed before either return below. The tests
        // count on that when they then expect an empty folder.
        OutputFiles outputs;
        decide_outputs(command, outputs);
    } catch (const UsageError& error) {
        return error.what();
    } catch (const OutputClash& error) {
        return error.what();
    }
    return "";
}

class RefusedCommandLine : public ::testing::TestWithParam<testing::UsageErrorCase> {
protected:
    // Built before the test's body and destroyed after it, so relative output names in the cases
    // land in the temporary folder.
    InTempFolder here;
};

TEST_P(RefusedCommandLine, NamesTheProblemOnOneLine) {
    const std::string message = refusal(GetParam().arguments);
    // An empty message means the command line was accepted; the checks after this would then only
    // add noise, so the test stops here.
    ASSERT_NE(message, "") << "accepted a command line that must be refused";
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // A refusal must leave no file behind, even when it came from decide_outputs after an earlier
    // output had been opened.
    EXPECT_TRUE(here.folder.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedCommandLine, ::testing::ValuesIn(testing::usage_error_cases),
                         testing::ArgumentsName());

class KeyFileOnTheCommandLine : public ::testing::Test {
protected:
    // The keys of a headless run with this key file, read as the run reads
    // them: after its outputs are decided.
    CommandLine with_key_file(const std::string& text, std::vector<std::string> more = {}) {
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement, before anything reads it.
        std::ofstream(folder / "keys.txt") << text;
        std::vector<std::string> arguments{"--headless", "--keys-file", (folder / "keys.txt").string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        CommandLine command = parse(arguments);
        OutputFiles outputs;
        // Must come before load_key_file: a key file that is also an output has to be refused as a
        // clash, not for what it contains.
        decide_outputs(command, outputs);
        load_key_file(command);
        return command;
    }
    testing::TempFolder folder;
};

// The comment line and the blank line give no keys, "Enter   x" gives two despite the run of
// spaces, and the rest of a line after # is dropped.
TEST_F(KeyFileOnTheCommandLine, GivesItsKeysInOrder) {
    EXPECT_EQ(with_key_file("# the two sides\n\ndown\nEnter   x # a comment\n").keys,
              (std::vector<std::string>{down, "\r", "x"}));
}

TEST_F(KeyFileOnTheCommandLine, NamesTheFileAndLineOfAnUnknownKey) {
    try {
        with_key_file("down\n# fine\nenter nope\n");
        FAIL() << "an unknown key must be refused";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "--keys-file \"" + (folder / "keys.txt").string() +
                      "\", line 3: unknown key \"nope\" (see veludra --help)");
    }
}

// Before it is read: the key file's own unknown key is not what is named.
TEST_F(KeyFileOnTheCommandLine, ThatIsAlsoAnOutputIsRefusedBeforeItIsRead) {
    const std::string keys = (folder / "keys.txt").string();
    // The link has another name and another ending than the key file, so the clash can only be
    // found by comparing the files themselves. It may be made first, as a link needs no existing
    // target; with_key_file writes keys.txt before the outputs are decided.
    std::filesystem::create_symlink(keys, folder / "link.gif");
    struct Case {
        std::vector<std::string> outputs;
        std::string message;
    };
    const Case cases[] = {
        {{"--trace", keys}, "--keys-file and --trace name the same file"},
        {{"--gif", (folder / "link.gif").string()}, "--keys-file and --gif name the same file"},
        {{"--gif", (folder / "other.gif").string(), "--screenshot", (folder / "s.png").string(), "--trace", keys},
         "--keys-file and --trace name the same file"},
    };
    for (const Case& c : cases) {
        try {
            // "nope" is no key. Were the file read first, a UsageError would come out instead of
            // the clash and the test would fail.
            with_key_file("down nope\n", c.outputs);
            ADD_FAILURE() << "the key file was also " << c.outputs.front();
        } catch (const OutputClash& clash) {
            EXPECT_EQ(std::string(clash.what()), c.message);
        }
    }
    // In the last case other.gif and s.png clash with nothing, yet the refusal of --trace must
    // leave neither of them behind.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"keys.txt", "link.gif"}));
}

TEST_F(KeyFileOnTheCommandLine, ThatCannotBeReadIsAFileError) {
    CommandLine command = parse({"--headless", "--keys-file", (folder / "missing.txt").string()});
    EXPECT_THROW(load_key_file(command), HostError);
}

// The parser reads names only; the files are decided afterwards. In a
// folder that has since been removed, neither the same name twice nor two
// names is refused by the parser, and deciding them is a one-line file error.
TEST(CommandLineInARemovedFolder, IsParsedAndItsOutputsCannotBeWritten) {
    namespace fs = std::filesystem;
    const fs::path home = fs::current_path();
    // The process id keeps two test programs running at the same time from sharing, and removing,
    // one folder.
    const fs::path gone = fs::temp_directory_path() / ("veludra-gone-" + std::to_string(::getpid()));
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    // One name that differs from a.png and one that is the same file spelt otherwise. Both must
    // end in the same file error, so the second is not reported as a clash.
    for (const char* trace : {"b.txt", "./a.png"}) {
        const CommandLine command = parse({"--headless", "--keys", "", "--screenshot", "a.png", "--trace", trace});
        OutputFiles outputs;
        try {
            decide_outputs(command, outputs);
            ADD_FAILURE() << "an output was decided in a removed folder";
        } catch (const HostError& error) {
            // The reason is the file system's (ENOENT, or EPERM for an unnamed temporary).
            const std::string message = error.what();
            // The screenshot is decided before the trace, so its name is the one in the message
            // for both traces.
            EXPECT_TRUE(message.starts_with("cannot write \"a.png\": ")) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // Later tests ask for the current folder, which fails while the process stands in a removed
    // one.
    fs::current_path(home);
}

// --- the table ---------------------------------------------------------------

// The real table's rows for these names, and a fake output of its own: a
// headless option that writes FILE.xyz, declared here and nowhere else (it
// stands in the screenshot's place, which this table leaves free, so that
// it is decided before --trace).
std::vector<Option> fixture_options() {
    // The rows are copies in the real table's order, which the help text follows, so adding to
    // them leaves program_options() as it was.
    std::vector<Option> rows;
    for (const Option& option : program_options()) {
        for (const std::string_view name : {"--fullscreen", "--headless", "--keys", "--trace", "--help"}) {
            if (option.name == name) rows.push_back(option);
        }
    }
    rows.push_back({.name = "--fake",
                    .mode = RunMode::headless,
                    .value = Option::Value::output_file,
                    .placeholder = "FILE.xyz",
                    .output = Output::screenshot,
                    .extension = ".xyz",
                    .format = "an XYZ",
                    .help = "write the run as an XYZ,\nover two lines"});
    return rows;
}

TEST(AnOptionDeclaredOnlyInTheTable, IsParsedAndKeptAsAnOutput) {
    const std::vector<Option> options = fixture_options();
    const CommandLine command = parse_command_line(
        std::vector<std::string_view>{"--headless", "--fake", "run.XYZ", "--keys", "", "--trace", "t"}, options);
    EXPECT_EQ(command.mode, RunMode::headless);
    EXPECT_EQ(command.file("--fake").value_or("").string(), "run.XYZ");
    EXPECT_EQ(command.file("--trace").value_or("").string(), "t");
    // The same option against the real table is unknown, which shows that the parser takes its
    // names from the table it is given.
    EXPECT_EQ(refusal({"--headless", "--keys", "", "--fake", "a.xyz"}), "unknown option \"--fake\" (see veludra --help)");
}

TEST(AnOptionDeclaredOnlyInTheTable, IsRefusedAsTheTableSays) {
    InTempFolder here;
    const std::vector<Option> options = fixture_options();
    // Some rows fix which complaint is made. "--fake --help" lacks a file name, so --help is not
    // taken as one. In the clash, --fake is named first although --trace comes first on the
    // command line, because outputs are decided in the order of Output.
    const testing::UsageErrorCase cases[] = {
        {{"--fake", "a.xyz"}, "--fake works only with --headless"},
        {{"--fake", "a.xyz", "--fullscreen"}, "--fake works only with --headless"},
        {{"--headless", "--keys", "", "--fake", "a.png"}, "--fake writes an XYZ: the name must end in .xyz, not \"a.png\""},
        {{"--headless", "--keys", "", "--fake"}, "--fake needs a file name"},
        {{"--headless", "--keys", "", "--fake", ""}, "--fake needs a file name"},
        {{"--headless", "--keys", "", "--fake", "a.xyz", "--fake", "b.xyz"}, "--fake is given twice"},
        {{"--headless", "--keys", "", "--trace", "same.xyz", "--fake", "./same.xyz"},
         "--fake and --trace name the same file"},
        {{"--headless", "--keys", "", "--fake", "--help"}, "--fake needs a file name"},
        {{"--headless", "--fake", "a.xyz"}, "--headless needs --keys \"KEYS\" (\"\" for none)"},
    };
    for (const testing::UsageErrorCase& c : cases) {
        // Compares the whole message, where RefusedCommandLine looks for a part of it, so the
        // table's format and extension must appear word for word.
        EXPECT_EQ(refusal(c.arguments, options), c.reason) << testing::describe(c.arguments);
    }
    EXPECT_TRUE(here.folder.entries().empty());
}

TEST(AnOptionDeclaredOnlyInTheTable, IsInTheHelp) {
    const std::string help = usage_text(fixture_options());
    // Round brackets mark what a headless run must have and square ones what it may have.
    // --fullscreen is in the fixture table too but belongs to the window, so it is absent from
    // this line.
    EXPECT_NE(help.find("       veludra --headless (--keys \"KEYS\") [--trace FILE] [--fake FILE.xyz]\n"),
              std::string::npos)
        << help;
    // Descriptions start at the 26th column: "  --fake FILE.xyz" takes 17 characters and 8 spaces
    // fill the rest. The newline inside the help text checks that its second line is indented by
    // the same 25 spaces.
    EXPECT_NE(help.find("\n  --trace FILE           write every screen operation, one line each\n"
                        "  --fake FILE.xyz        write the run as an XYZ,\n"
                        "                         over two lines\n"
                        "\n"
                        "  -h, --help             show this text\n"),
              std::string::npos)
        << help;
    EXPECT_EQ(usage_text().find("--fake"), std::string::npos);
}

// The outputs come out of decide_outputs in the order of Output, whatever
// the order on the command line, each with its option and name.
TEST(DecidedOutputs, ComeInTheOrderOfOutputWithTheirNames) {
    InTempFolder here;
    const CommandLine command =
        parse({"--headless", "--keys", "", "--gif", "g.gif", "--trace", "t", "--screenshot", "s.png"});
    OutputFiles outputs;
    const std::vector<DecidedOutput> decided = decide_outputs(command, outputs);
    // Stops the test on a wrong count, since the loop and the last check index into both lists.
    ASSERT_EQ(decided.size(), 3u);
    // The command line gave gif, trace, screenshot, the reverse of what is expected here, so
    // keeping the given order would fail.
    const std::pair<Output, std::string_view> expected[] = {
        {Output::screenshot, "s.png"}, {Output::trace, "t"}, {Output::gif, "g.gif"}};
    for (std::size_t i = 0; i < decided.size(); ++i) {
        EXPECT_EQ(decided[i].output, expected[i].first) << i;
        EXPECT_EQ(decided[i].name->string(), expected[i].second) << i;
        EXPECT_EQ(decided[i].file->name().string(), expected[i].second) << i;
    }
    EXPECT_EQ(decided[1].option, "--trace");
}

// Rows of one name (the window's --scale and the pictures') are one option
// on the command line: the same kind of value under the same placeholder.
TEST(ProgramOptions, RowsOfOneNameTakeTheSameKindOfValue) {
    const std::span<const Option> options = program_options();
    for (const Option& a : options) {
        EXPECT_FALSE(a.help.empty()) << a.name;
        // An output without an extension, such as --trace, accepts any name and needs no format.
        // With one, both go into the refusal "writes an XYZ: the name must end in .xyz", so the
        // format brings its own article and the extension its dot.
        if (a.value == Option::Value::output_file && !a.extension.empty()) {
            EXPECT_TRUE(a.extension.starts_with('.')) << a.name;
            EXPECT_FALSE(a.format.empty()) << a.name;
        }
        for (const Option& b : options) {
            // Skips the row itself by address, not by name, so that a second row of the same name
            // is still compared. Two such rows must differ in mode, as that is what tells them
            // apart.
            if (&a == &b || a.name != b.name) continue;
            EXPECT_NE(a.mode, b.mode) << a.name;
            EXPECT_EQ(a.value, b.value) << a.name;
            EXPECT_EQ(a.placeholder, b.placeholder) << a.name;
        }
    }
}

}  // namespace
}  // namespace veludra
