#include "session/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/keyboard.h"
#include "session/tick_clock.h"
#include "screen/host.h"
#include "support/test_names.h"

namespace veludra {
namespace {

const std::string up("\0H", 2);
const std::string down("\0P", 2);
const std::string enter = "\r";
const std::string esc = "\x1b";
const std::string f1("\0;", 2);
const std::string f12("\0\x86", 2);

struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<std::string> keys;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << '[';
    for (const char* p = c.script; *p != '\0'; ++p) {
        *out << (*p == '\t' ? std::string("\\t") : std::string(1, *p));
    }
    *out << ']';
}

class KeyScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScript, GivesTheKeysInOrder) {
    EXPECT_EQ(parse_key_script(GetParam().script), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScript,
    ::testing::Values(ScriptCase{"empty", "", {}}, ScriptCase{"blanks_only", "   ", {}},
                      ScriptCase{"names", "down down enter", {down, down, enter}},
                      ScriptCase{"tab_and_padding", "  up\tesc  ", {up, esc}},
                      ScriptCase{"minus_two_ways", "a - minus", {"a", "-", "-"}},
                      ScriptCase{"names_and_a_letter", "enter x esc", {enter, "x", esc}},
                      ScriptCase{"names_in_any_case", "Enter ESC Up dOwN", {enter, esc, up, down}},
                      ScriptCase{"function_keys_in_any_case", "F1 f1 F12", {f1, f1, f12}},
                      ScriptCase{"letters_as_typed", "X x E e", {"X", "x", "E", "e"}},
                      ScriptCase{"accented_letter_as_typed", "\xc3\xa8 \xc3\x89", {"\x8a", "\x90"}},
                      ScriptCase{"code_forms", "scan:72 SCAN:80 char:35 char:0:72", {up, down, "#", up}},
                      ScriptCase{"hash_is_a_key_here", "# x", {"#", "x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyScriptErrors, NameTheFirstUnknownToken) {
    EXPECT_THROW(parse_key_script("Xx"), UnknownKeyToken);
    try {
        parse_key_script("down sideways enter bogus");
        FAIL() << "an unknown token must be refused";
    } catch (const UnknownKeyToken& unknown) {
        EXPECT_EQ(unknown.token, "sideways");
        EXPECT_STREQ(unknown.what(), "unknown key \"sideways\"");
    }
}

TEST(KeyScriptErrors, TwoCharactersAreNotOneKey) {
    EXPECT_THROW(parse_key_script("ab"), UnknownKeyToken);
    EXPECT_THROW(parse_key_script("enter,esc"), UnknownKeyToken);
}

TEST(KeyScriptErrors, CodeFormsMustBeWholeBytes) {
    for (const char* token : {"scan:", "scan:256", "scan:1:2", "char:", "char:1:", "char:x", "scan:-1", "code:5"}) {
        EXPECT_THROW(parse_key_script(token), UnknownKeyToken) << token;
    }
}

struct KeyFileCase {
    const char* name;
    const char* text;
    std::vector<std::string> keys;
};

class KeyFile : public ::testing::TestWithParam<KeyFileCase> {};

TEST_P(KeyFile, GivesTheKeysOfEveryLine) { EXPECT_EQ(parse_key_file(GetParam().text), GetParam().keys); }

INSTANTIATE_TEST_SUITE_P(
    Texts, KeyFile,
    ::testing::Values(KeyFileCase{"empty", "", {}},
                      KeyFileCase{"comments_and_blank_lines", "# keys\n\n  \ndown # the second\n\nenter\n", {down, enter}},
                      KeyFileCase{"several_on_a_line", "down down\tenter x\n", {down, down, enter, "x"}},
                      KeyFileCase{"no_last_line_end", "up\nesc", {up, esc}},
                      KeyFileCase{"crlf_lines", "up\r\nEnter\r\n", {up, enter}},
                      KeyFileCase{"comment_after_a_key", "x #y z\ny\n", {"x", "y"}},
                      KeyFileCase{"hash_key_by_its_code", "char:35 # a hash\n", {"#"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFileErrors, AHashInsideATokenIsNoComment) {
    EXPECT_THROW(parse_key_file("x#y\n"), UnknownKeyToken);
}

TEST(KeyFileErrors, NameTheTokenAndItsLine) {
    try {
        parse_key_file("down\n# enter bogus\n\nenter  sideways\n");
        FAIL() << "an unknown token must be refused";
    } catch (const UnknownKeyToken& unknown) {
        EXPECT_EQ(unknown.token, "sideways");
        EXPECT_EQ(unknown.line, 4);
    }
}

// Some editors begin a UTF-8 file with a byte order mark; it is no key, and
// only at the start of the file is it skipped.
TEST(KeyFile, ALeadingByteOrderMarkIsSkipped) {
    EXPECT_EQ(parse_key_file("\xEF\xBB\xBF" "down\nenter\n"), (std::vector<std::string>{down, enter}));
    EXPECT_EQ(parse_key_file("\xEF\xBB\xBF"), std::vector<std::string>{});
    EXPECT_THROW(parse_key_file("down\n\xEF\xBB\xBF" "enter\n"), UnknownKeyToken);
}

// A file with no end (/dev/zero, `yes up`) must stop with an error, not grow
// the process until the machine has no memory left.
TEST(KeyFileErrors, ALineOrAFileBeyondAnySessionIsRefusedNamingWhy) {
    const std::string long_line = "down " + std::string(max_key_file_line_bytes, ' ') + "\n";
    try {
        parse_key_file("enter\n" + long_line);
        FAIL() << "a line longer than the limit must be refused";
    } catch (const KeyFileTooLarge& large) {
        EXPECT_STREQ(large.what(), "line 2 is longer than 65536 bytes");
    }
    EXPECT_THROW(parse_key_file(std::string(max_key_file_line_bytes + 1, '\0')), KeyFileTooLarge);

    // The limit of keys counts the keys kept (a key stepped back from is
    // none), and the refusal writes it as the manual does; the program's
    // own limit is run end to end in veludra_binary_test.
    struct Limit {
        std::size_t keys;
        const char* refusal;
    };
    for (const Limit limit : {Limit{3, "more than 3 keys"}, Limit{1'234, "more than 1,234 keys"},
                              Limit{56'789, "more than 56,789 keys"}}) {
        std::string at_limit = "x back\n";
        for (std::size_t i = 0; i < limit.keys; ++i) at_limit += "up\n";
        KeyFileParser fits(limit.keys);
        fits.feed(at_limit);
        EXPECT_EQ(fits.finish().keys.size(), limit.keys);
        KeyFileParser beyond(limit.keys);
        try {
            beyond.feed(at_limit + "up\n");
            ADD_FAILURE() << "more keys than the limit must be refused";
        } catch (const KeyFileTooLarge& large) {
            EXPECT_STREQ(large.what(), limit.refusal);
        }
    }
}

// "menu" leaves a lesson at once, as a window's Shift+Esc: no key, but an
// entry that the headless host acts on; any case, like the keys' names.
TEST(KeyScript, MenuIsTheLeaveOfARecordedSession) {
    EXPECT_EQ(parse_key_script("x menu Menu"), (std::vector<std::string>{"x", back_to_menu_entry, back_to_menu_entry}));
    EXPECT_NE(back_to_menu_entry, key_from_token("m"));
}

// What --record writes, --keys-file reads back: every key the window can
// give, the '#' key and keys that have no name included.
TEST(KeyFileText, ReadsBackAsTheSameKeys) {
    const std::vector<std::string> keys{up, enter, "x", "X", "#", "-", " ", "\t", "\b", f12,
                                        "\x8a", std::string("\0\x01", 2), "\x01", "\x7f",
                                        back_to_menu_entry};
    const std::string text = key_file_text("recorded", keys);
    EXPECT_TRUE(text.starts_with("# recorded\n"));
    EXPECT_NE(text.find("\nchar:35\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\nmenu\n")) << text;
    EXPECT_NE(text.find("\nup\nenter\nx\nX\n"), std::string::npos) << text;
    EXPECT_EQ(parse_key_file(text), keys);
}

}  // namespace
}  // namespace veludra

namespace veludra {
namespace {

struct RecordCase {
    const char* name;
    const char* text;
    std::vector<std::string> keys;
    // 18.2065 ticks a second, the nearest; none kept for a file without times.
    std::vector<std::int32_t> wait_ticks;
    std::vector<std::size_t> marks;
};

class KeyRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(KeyRecords, ReadTimesMarksAndStepsBack) {
    const RecordCase& c = GetParam();
    for (const KeyRecord& record : {parse_key_file_record(c.text), parse_key_script_record(c.text)}) {
        EXPECT_EQ(record.keys, c.keys);
        EXPECT_EQ(record.wait_ticks, c.wait_ticks);
        EXPECT_EQ(record.marks, c.marks);
    }
    EXPECT_EQ(parse_key_file(c.text), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Records, KeyRecords,
    ::testing::Values(
        RecordCase{"old_file_without_times", "enter x menu", {"\r", "x", back_to_menu_entry}, {}, {}},
        RecordCase{"times", "enter@2.35 x@0 X@10", {"\r", "x", "X"}, {43, 0, 182}, {}},
        RecordCase{"at_key_alone_and_timed", "@ @@1.5 char:64@2", {"@", "@", "@"}, {-1, 27, 36}, {}},
        RecordCase{"mark_after_keys", "enter mark x MARK", {"\r", "x"}, {}, {1, 2}},
        RecordCase{"back_drops_the_key_and_the_mark_after_it", "enter mark x mark back y", {"\r", "y"}, {}, {1}},
        RecordCase{"back_twice_and_at_the_start", "back enter x back back back z", {"z"}, {}, {}},
        RecordCase{"mark_before_back_at_the_moment_kept", "enter mark x back", {"\r"}, {}, {1}},
        RecordCase{"a_timed_key_stepped_back", "enter@1 back x", {"x"}, {}, {}},
        RecordCase{"times_after_keys_without", "enter x@1 back y z@2", {"\r", "y", "z"}, {-1, -1, 36}, {}},
        RecordCase{"menu_timed", "menu@1.25", {back_to_menu_entry}, {23}, {}}),
    testing::CaseName());

TEST(KeyRecords, AnAtWithoutANumberIsNoTime) {
    EXPECT_THROW(parse_key_script_record("x@"), UnknownKeyToken);
    EXPECT_THROW(parse_key_script_record("x@1.2.3"), UnknownKeyToken);
    EXPECT_THROW(parse_key_script_record("x@fast"), UnknownKeyToken);
    EXPECT_THROW(parse_key_file_record("enter\nbogus@1\n"), UnknownKeyToken);
}

// A record's lines are whole: a last line that the journal did not finish
// (no line end after it) is left out with a note, never read as a shorter
// key, a "b" where "back" was or a shorter time. Only a record is read so:
// the last line of a file written by hand needs no line end.
TEST(KeyRecords, ATornLastLineOfARecordIsLeftOutWithANote) {
    const std::string header = key_file_text(record_header, {});
    const std::vector<std::string> torn{"line 3: the record ends inside this line, which is left out"};
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        std::vector<std::string> notes;
    } cases[] = {
        {"a torn key", header + "down@0.00\ndow", {down}, torn},
        {"torn into another key", header + "enter@1.00\nd", {enter}, torn},
        {"torn step back", header + "x@1.00\nb", {"x"}, torn},
        {"torn time", header + "x@1.00\nx@2.3", {"x"}, torn},
        {"torn CR LF", header + "x@1.00\r\nx@2.35\r", {"x"}, torn},
        {"whole", header + "down@0.00\n", {down}, {}},
        {"written by hand", "enter\nx", {enter, "x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyRecord record = parse_key_file_record(c.text);
        EXPECT_EQ(record.keys, c.keys);
        EXPECT_EQ(record.notes, c.notes);
    }
}

// Every wait is bounded: one beyond an hour is an hour, with one note for
// the first such line and how many more there were.
TEST(KeyRecords, AWaitBeyondAnHourIsAnHourWithANote) {
    constexpr std::int32_t hour = 65'543;  // ticks: 3600 s at 18.2065 ticks a second, the nearest
    const struct {
        const char* text;
        std::vector<std::int32_t> wait_ticks;
        std::vector<std::string> notes;
    } cases[] = {
        {"x@3600", {hour}, {}},
        {"x@3600.01", {hour}, {"line 1: a wait of more than an hour is shown as one hour"}},
        {"enter\nx@100000000000000000000\ny@1\nz@4000",
         {-1, hour, 18, hour},
         {"line 2: a wait of more than an hour is shown as one hour (and 1 more after it)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const KeyRecord record = parse_key_file_record(c.text);
        EXPECT_EQ(record.wait_ticks, c.wait_ticks);
        EXPECT_EQ(record.notes, c.notes);
    }
    const std::string endless = "x@" + std::string(400, '9');
    EXPECT_EQ(parse_key_script_record(endless).wait_ticks, std::vector<std::int32_t>{hour});
    EXPECT_EQ(parse_key_script_record(endless).notes,
              std::vector<std::string>{"a wait of more than an hour is shown as one hour"});
}

// A record holds at most 100 marks; the first beyond them is refused with
// its line.
TEST(KeyRecords, AHundredMarksAndNoMore) {
    std::string text = "enter\n";
    for (std::size_t i = 0; i < max_record_marks; ++i) text += "mark\n";
    EXPECT_EQ(parse_key_file_record(text).marks.size(), max_record_marks);
    try {
        parse_key_file_record(text + "x mark\n");
        FAIL() << "a 101st mark was taken";
    } catch (const KeyFileTooLarge& large) {
        EXPECT_STREQ(large.what(), "line 102: more than 100 marks");
    }
    // A mark taken away with the key it followed makes room again.
    std::string stepped_back = "enter\n";
    for (std::size_t i = 1; i < max_record_marks; ++i) stepped_back += "mark\n";
    EXPECT_EQ(parse_key_file_record(stepped_back + "x\nmark\nback\nmark\n").marks.size(), max_record_marks);
    std::string script = "enter";
    for (std::size_t i = 0; i <= max_record_marks; ++i) script += " mark";
    EXPECT_THROW(parse_key_script_record(script), KeyFileTooLarge);
}

TEST(KeyRecords, TimedTokensRoundTrip) {
    const std::vector<std::string> keys{"\r", "#", "@", back_to_menu_entry, extended_key(72), " "};
    const std::vector<double> waits{2.349, 0, 61.5, 1, -3, 0.004};
    std::string text = "# a record\n";
    for (std::size_t i = 0; i < keys.size(); ++i) text += timed_key_token(keys[i], waits[i]) + "\n";
    text += "mark\n";
    const KeyRecord record = parse_key_file_record(text);
    EXPECT_EQ(record.keys, keys);
    // 2.35 s, 0, 61.5 s, 1 s, 0, 0 in ticks.
    EXPECT_EQ(record.wait_ticks, (std::vector<std::int32_t>{43, 0, 1120, 18, 0, 0}));
    EXPECT_EQ(record.marks, std::vector<std::size_t>{keys.size()});
    EXPECT_EQ(timed_key_token("\r", 2.35), "enter@2.35");
}

// A record read from a pipe has no length to set room aside by, so its
// lists grow as it comes, through many larger blocks: every key (of each
// kind of code) and every wait must come out where it went in, across the
// piece boundaries of the reads and the steps back, and so must a copy and
// what is left after the front of a list is dropped.
TEST(KeyRecords, ALongRecordOfUnknownLengthKeepsEveryKeyAndWaitInOrder) {
    constexpr std::size_t keys = 300'000;
    const std::vector<std::string> kinds{"x", up, "\x01\x02"};
    const std::vector<const char*> tokens{"x", "up", "char:1:2"};
    std::string text = "# " + std::string(record_header) + "\n";
    std::vector<std::string> expected_keys;
    std::vector<std::int32_t> expected_waits;
    for (std::size_t i = 0; i < keys; ++i) {
        const std::int32_t ticks = std::int32_t(i % 1000);
        text += std::string(tokens[i % 3]) + "@" + std::to_string(ticks) + ".00\n";
        // A wait in whole seconds, in ticks: the nearest of 18.2065 a second.
        expected_waits.push_back(std::int32_t(ticks_of_seconds(double(ticks))));
        expected_keys.push_back(kinds[i % 3]);
        if (i % 7 == 3) {
            text += "y@1\nback\n";
        }
    }
    KeyFileParser parser;
    for (std::size_t at = 0; at < text.size(); at += 4093) parser.feed(std::string_view(text).substr(at, 4093));
    const KeyRecord record = parser.finish();
    ASSERT_EQ(record.keys.size(), keys);
    ASSERT_EQ(record.wait_ticks.size(), keys);
    EXPECT_EQ(record.keys, expected_keys);
    EXPECT_EQ(record.wait_ticks, expected_waits);

    KeyList rest = record.keys;
    rest.erase_front(keys - 10);
    rest.truncate(5);
    EXPECT_EQ(rest, (std::vector<std::string>(expected_keys.end() - 10, expected_keys.end() - 5)));
    EXPECT_EQ(record.keys, expected_keys);  // the copy's changes are its own
}

}  // namespace
}  // namespace veludra
