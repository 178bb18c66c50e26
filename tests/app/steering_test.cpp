// Stepping back and forward through the whole program: a session on a
// scripted live host, with steps back and forward among its keys, must end
// on the screen that a headless run of the keys that remain ends on.
#include "session/steering.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "session/key_script.h"
#include "session/keyboard.h"
#include "session/tick_clock.h"
#include "hosts/headless/headless_run.h"
#include "screen/keys.h"
#include "support/test_names.h"

namespace veludra {
namespace {

// Where the scripted session stops: its events are used up.
struct SessionOver {};

// The teacher at the live host. Events, in order: a key token (as in
// --keys), "<back>" (a step back at the next key poll), "<back-in-animation>"
// (a step back at the next clock reading: mid-animation, mid-pause),
// "<forward>" (a step forward, whose key is the next one read), "<nothing>"
// (a poll that finds no key: the lesson waits). Every screen
// shown is kept, whole, as the window would show it.
class TeacherHost final : public Host {
public:
    TeacherHost(SessionKeys& session, std::vector<std::string> events)
        : session_(session), events_(events.begin(), events.end()) {}

    void show(const Surface& surface) override {
        shown_ = surface;
        ++shows_;
    }
    std::string take_key() override {
        if (events_.empty()) throw SessionOver{};
        std::string event = std::move(events_.front());
        events_.pop_front();
        if (event == "<back-in-animation>") {
            // No clock reading came before this poll: step back here.
            event = "<back>";
        }
        if (event == "<back>") {
            words.clear();
            clears_before_back.insert(clears.begin(), clears.end());
            clears.clear();
            throw StepBack{};
        }
        if (event == "<nothing>") return "";
        if (event == "<forward>") {
            std::optional<std::string> key = session_.step_forward();
            if (!key) return take_key();
            if (*key == back_to_menu_entry) throw BackToMenu{};
            return *key;
        }
        std::string key = key_from_token(event);
        if (key == back_to_menu_entry) throw BackToMenu{};
        return key;
    }
    std::int32_t clock_hundredths() override {
        if (!events_.empty() && events_.front() == "<back-in-animation>") {
            events_.pop_front();
            ++steps_back_in_animation;
            throw StepBack{};
        }
        const std::int32_t now = hundredths_of_tick(tick_);
        ++tick_;
        return now;
    }
    void beep() override { ++beeps; }
    void lesson_progress(int keys_read) override { progress.push_back(keys_read); }
    void text_printed(const PrintedText& text) override {
        words.push_back(std::to_string(text.row) + " " + std::to_string(text.column) + " " + std::string(text.utf8));
        clears.insert(text.clears);
    }

    const Surface& shown() const { return shown_; }
    std::vector<std::string> words;  // as a screen reader is handed them
    std::vector<int> progress;       // each lesson_progress, in order
    std::set<std::int64_t> clears;   // the clears of the texts since the last step back
    std::set<std::int64_t> clears_before_back;
    int beeps = 0;
    int steps_back_in_animation = 0;

private:
    SessionKeys& session_;
    std::deque<std::string> events_;
    Surface shown_;
    int shows_ = 0;
    std::int64_t tick_ = 1'000'000;
};

std::vector<std::string> tokens(std::string_view script) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : script) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

struct SessionEnd {
    Surface shown;
    std::vector<std::string> keys;
    std::size_t forward_keys = 0;
    int steps_back_in_animation = 0;
};

// The program as the window and the page steer it, with its way back from
// a lesson.
const SteeredProgram program = steered_program(Language::it);

SessionEnd steer(std::string_view start_keys, std::string_view events, const SteeredProgram& steered = program) {
    SessionKeys session(parse_key_script(start_keys));
    TeacherHost teacher(session, tokens(events));
    try {
        run_steered(teacher, session, steered);
        ADD_FAILURE() << "the program ended";
    } catch (const SessionOver&) {
    }
    return {teacher.shown(), session.keys().strings(), session.forward_keys(), teacher.steps_back_in_animation};
}

struct SteerCase {
    std::string name;
    std::string start_keys;  // played before the session goes live, as --keys in the window
    std::string events;      // the live session
    std::string remaining;   // the keys a headless run needs for the same screen
    std::size_t forward_keys = 0;
};

void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.name; }

class SteeredSession : public ::testing::TestWithParam<SteerCase> {};

TEST_P(SteeredSession, EndsOnTheScreenOfTheHeadlessRunOfTheKeysThatRemain) {
    const SteerCase& c = GetParam();
    const SessionEnd end = steer(c.start_keys, c.events);
    const KeyList remaining = parse_key_script(c.remaining);
    EXPECT_EQ(remaining, end.keys);
    EXPECT_EQ(end.forward_keys, c.forward_keys);
    const HeadlessRun expected = run_headless(remaining, run_program, Tracing::off);
    EXPECT_TRUE(end.shown == expected.surface) << "the screen differs from the headless run of \"" << c.remaining
                                               << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SteeredSession,
    ::testing::Values(
        SteerCase{"at_the_menu", "", "down down <back>", "down", 1},
        SteerCase{"back_at_the_start_stays_on_the_menu", "", "<back> <back>", "", 0},
        SteerCase{"back_to_the_menu_at_the_start", "", "down enter x <back> <back> <back>", "", 3},
        SteerCase{"three_sides", "", "enter x x x <back>", "enter x x", 1},
        SteerCase{"two_sides_and_angle", "", "down enter x x x <back>", "down enter x x", 1},
        SteerCase{"side_and_two_angles", "", "down down enter x x x <back>", "down down enter x x", 1},
        SteerCase{"three_angles", "", "down down down enter x x x <back>", "down down down enter x x", 1},
        SteerCase{"centroid", "", "down down down down enter x x - x <back>", "down down down down enter x x -",
                  1},
        SteerCase{"orthocentre", "", "down down down down down enter x x x <back> <back>",
                  "down down down down down enter x", 2},
        SteerCase{"mid_animation", "", "enter x <back-in-animation>", "enter", 1},
        SteerCase{"mid_animation_of_the_second_criterion", "", "down enter x x <back-in-animation>",
                  "down enter x", 1},
        SteerCase{"across_a_lessons_end", "", "enter x esc <back>", "enter x", 1},
        SteerCase{"across_a_lessons_end_and_into_the_next", "", "enter x esc down enter x <back> <back> <back>",
                  "enter x esc", 3},
        SteerCase{"after_menu", "", "enter x menu <back>", "enter x", 1},
        SteerCase{"after_menu_and_a_key", "", "enter x menu down <back> <back>", "enter x", 2},
        SteerCase{"back_then_forward_is_never_having_stepped_back", "", "enter x x <back> <forward> x",
                  "enter x x x", 0},
        SteerCase{"two_back_two_forward", "", "down enter x x - <back> <back> <forward> <forward>",
                  "down enter x x -", 0},
        SteerCase{"forward_over_menu", "", "enter x menu <back> <forward> down", "enter x menu down", 0},
        SteerCase{"a_new_key_drops_the_forward_keys", "", "enter x x <back> <back> y <forward>", "enter y", 0},
        SteerCase{"forward_with_nothing_to_step_to", "", "enter x <forward>", "enter x", 0},
        SteerCase{"start_keys_open_at_their_moment", "down enter x x", "", "down enter x x", 0},
        SteerCase{"start_keys_then_back", "down enter x x", "<back>", "down enter x", 1},
        SteerCase{"start_keys_that_leave_a_lesson", "enter x menu down", "", "enter x menu down", 0},
        SteerCase{"start_keys_past_a_lessons_end", "enter x esc down down enter x", "x <back>",
                  "enter x esc down down enter x", 1}),
    veludra::testing::CaseName());

std::string repeated(std::string_view token, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) script += " " + std::string(token);
    return script;
}

const std::string centroid = "down down down down enter";

// Sessions long enough for kept moments (every 256 keys): the replay takes
// the picture of the latest it passes, and must still end on the headless
// screen, also where a step back dropped a moment or a lesson was left at
// once just after one.
INSTANTIATE_TEST_SUITE_P(
    LongSessions, SteeredSession,
    ::testing::Values(
        SteerCase{"centroid_600_steps", "", centroid + repeated("x", 600) + " <back>", centroid + repeated("x", 599),
                  1},
        SteerCase{"three_sides_300_builds", "", "enter" + repeated("x", 300) + " <back> <back>",
                  "enter" + repeated("x", 298), 2},
        SteerCase{"back_across_kept_moments_and_forward", "",
                  centroid + repeated("x", 520) + repeated("<back>", 280) + repeated("<forward>", 2),
                  centroid + repeated("x", 242), 278},
        SteerCase{"new_keys_where_a_moment_was_dropped", "",
                  "enter" + repeated("x", 300) + repeated("<back>", 50) + repeated("y", 10) + " <back>",
                  "enter" + repeated("x", 250) + repeated("y", 9), 1},
        SteerCase{"lesson_left_at_once_at_a_kept_moment", "",
                  "enter" + repeated("x", 255) + " menu down enter x x <back> <back> <back> <back>",
                  "enter" + repeated("x", 255) + " menu", 4},
        SteerCase{"start_keys_past_kept_moments", centroid + repeated("x", 700), "<back>",
                  centroid + repeated("x", 699), 1}),
    veludra::testing::CaseName());

// Sessions that come back to the menu from lessons: a replay starts from
// the latest return, led there by the way back's keys, and must end on the
// headless screen, whichever lesson it returned from, however it left it,
// and where a step back goes behind a return.
const std::string three_sides_done = "enter" + repeated("x", 12) + " esc";
INSTANTIATE_TEST_SUITE_P(
    LessonReturns, SteeredSession,
    ::testing::Values(
        SteerCase{"back_in_the_next_lesson", "", three_sides_done + " down enter x x x <back>",
                  three_sides_done + " down enter x x", 1},
        SteerCase{"back_at_the_menu_after_a_lesson", "", three_sides_done + " down down <back>",
                  three_sides_done + " down", 1},
        SteerCase{"back_behind_the_return", "", "enter x esc <back> <back>", "enter", 2},
        SteerCase{"each_lesson_left_in_turn", "",
                  "enter x menu down enter x menu down enter x menu down enter x menu down enter x x esc "
                  "down enter x x esc x <back>",
                  "enter x menu down enter x menu down enter x menu down enter x menu down enter x x esc "
                  "down enter x x esc",
                  1},
        SteerCase{"returns_and_kept_moments", "",
                  centroid + repeated("x", 300) + " esc down enter" + repeated("x", 300) + repeated("<back>", 3),
                  centroid + repeated("x", 300) + " esc down enter" + repeated("x", 297), 3},
        SteerCase{"left_at_once_just_after_a_return", "", "enter x esc menu down <back>", "enter x esc menu", 1},
        SteerCase{"start_keys_through_lessons", "enter x esc down enter x menu down down enter x x", "<back>",
                  "enter x esc down enter x menu down down enter x", 1}),
    veludra::testing::CaseName());

// A way back that does not come back where the session did (here, to the
// next item) is found out, and the replay runs from the start instead.
TEST(SteeredSession, AWayBackThatMissesRunsFromTheStart) {
    const SteeredProgram astray(run_program, [](int item) { return keys_back_from_lesson(item + 1); });
    const std::string keys = "down enter x x x esc down enter x x";
    const SessionEnd end = steer("", keys + " x <back>", astray);
    const HeadlessRun expected = run_headless(parse_key_script(keys), run_program, Tracing::off);
    EXPECT_TRUE(end.shown == expected.surface);
    const ReplayedScreen replayed = replay_keys(parse_key_script(keys + " esc"), astray);
    EXPECT_TRUE(replayed.surface == run_headless(parse_key_script(keys + " esc"), run_program, Tracing::off).surface);
}

TEST(SteeredSession, StepsBackInAnimationWhereTheyWereAsked) {
    const SessionEnd end = steer("", "enter x <back-in-animation>");
    EXPECT_EQ(end.steps_back_in_animation, 1);
}

// The replay is silent: the menu beeps at a key it does not know, and only
// the live one reaches the host.
TEST(SteeredSession, BeepsDuringTheReplayAreSilent) {
    SessionKeys session(parse_key_script("x y down z"));
    TeacherHost teacher(session, {"x"});
    try {
        run_steered(teacher, session, run_program);
    } catch (const SessionOver&) {
    }
    EXPECT_EQ(teacher.beeps, 1);
}

// What a record is told: each key read live with the time the lesson waited
// for it, from the start of the first poll that found no key (one second
// passes at every reading of this clock), steps back and the keys given at
// the start not at all (the record writes those itself).
TEST(SteeredSession, TellsTheJournalEachLiveKeyWithItsWait) {
    struct Journal final : SessionJournal {
        void key_read(const std::string& key, double waited_s) override {
            entries.push_back(key_name(key) + "@" + std::to_string(waited_s));
        }
        void stepped_back() override { entries.push_back("back"); }
        void marked() override { entries.push_back("mark"); }
        std::vector<std::string> entries;
    } journal;
    SessionKeys session(parse_key_script("down"));
    session.set_journal(&journal);
    TeacherHost teacher(session, {"<nothing>", "<nothing>", "enter", "x", "<back>", "<nothing>", "y"});
    std::int64_t now_us = 0;
    const RealClock clock = [&] { return now_us += 1'000'000; };
    try {
        run_steered(teacher, session, run_program, clock);
    } catch (const SessionOver&) {
    }
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"enter@3.000000", "x@1.000000", "back", "y@2.000000"}));
    EXPECT_EQ(session.keys(), parse_key_script("down enter y"));
}

// After a step back the live host is handed the words on the screen, the
// latest at each cell since the last clear, also when the replay drew from a
// kept picture: the centroid's key texts, written once at its start.
TEST(SteeredSession, AStepBackHandsTheWordsOfTheScreenOver) {
    SessionKeys session;
    TeacherHost teacher(session, tokens(centroid + repeated("x", 300) + " <back>"));
    try {
        run_steered(teacher, session, run_program);
    } catch (const SessionOver&) {
    }
    const auto has = [&](const std::string& word) {
        return std::ranges::find(teacher.words, word) != teacher.words.end();
    };
    EXPECT_TRUE(has("23 1 che fare ?"));
    EXPECT_TRUE(has("22 1 altro => continua"));
    EXPECT_FALSE(has("5 22 Veludra")) << "the menu's words were wiped by the lesson's clear";
}

// A screen reader keeps the words of one screen until the next clear. After
// a step back the screen is another one, even where the replay, starting
// at a lesson return, cleared the screen fewer times than the run before:
// no text may come with the clears of a text from before the step back.
TEST(SteeredSession, AStepBackNeverHandsOverWordsAsTheScreenBefore) {
    for (const std::string& events : {three_sides_done + " down enter x x x x <back>",
                                      three_sides_done + " down enter x x <back> x x"}) {
        SessionKeys session;
        TeacherHost teacher(session, tokens(events));
        try {
            run_steered(teacher, session, program);
        } catch (const SessionOver&) {
        }
        ASSERT_FALSE(teacher.clears.empty()) << events;
        for (const std::int64_t clears : teacher.clears) {
            EXPECT_FALSE(teacher.clears_before_back.contains(clears)) << events << ": " << clears;
        }
    }
}

// How far the lesson has come, as the live host hears it before each of its
// key polls: the keys the lesson read, replayed or live, since it started
// or since its last Esc; nothing at the menu.
struct ProgressCase {
    std::string name;
    std::string start_keys;
    std::string events;
    std::vector<int> heard;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class LessonProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(LessonProgress, CountsTheLessonsKeysSinceItsStartOrItsEsc) {
    SessionKeys session(parse_key_script(GetParam().start_keys));
    TeacherHost teacher(session, tokens(GetParam().events));
    try {
        run_steered(teacher, session, run_program);
    } catch (const SessionOver&) {
    }
    EXPECT_EQ(teacher.progress, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, LessonProgress,
    ::testing::Values(
        ProgressCase{"LiveKeys", "", "enter x x", {0, 1, 2}},
        ProgressCase{"NothingAtTheMenu", "", "down up enter", {0}},
        ProgressCase{"ReplayedKeysCountToo", "enter x", "x", {1, 2}},
        ProgressCase{"AStepBackCountsTheKeysThatRemain", "", "enter x x <back> <nothing>", {0, 1, 2, 1, 1}},
        ProgressCase{"EscStartsTheThreeAnglesAgain", "down down down enter x x", "esc x", {2, 0, 1}},
        ProgressCase{"ALessonEnteredAgainStartsFromNone", "enter x esc", "enter", {0}}),
    testing::CaseName{});

TEST(SteeredSession, KeysThatEndTheProgramEndTheSession) {
    SessionKeys session(parse_key_script("esc"));
    TeacherHost teacher(session, {});
    EXPECT_EQ(run_steered(teacher, session, run_program), 0);
}

// The replay with drawing skipped up to the last clear gives the same
// screen as a headless run, at every kind of moment.
class ReplayedKeys : public ::testing::TestWithParam<SteerCase> {};

TEST_P(ReplayedKeys, GiveTheHeadlessScreen) {
    const KeyList keys = parse_key_script(GetParam().remaining);
    const HeadlessRun expected = run_headless(keys, run_program, Tracing::off);
    for (const SteeredProgram& steered : {SteeredProgram(run_program), program}) {
        const ReplayedScreen replayed = replay_keys(keys, steered);
        EXPECT_EQ(replayed.program_ended, expected.program_ended);
        EXPECT_TRUE(replayed.surface == expected.surface);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ReplayedKeys,
    ::testing::Values(SteerCase{"menu", "", "", ""}, SteerCase{"menu_moved", "", "", "down down up"},
                      SteerCase{"in_a_construction", "", "", "down enter x x x"},
                      SteerCase{"three_angles_at_its_start_again", "", "", "down down down enter x x x x x x esc"},
                      SteerCase{"centroid_trail", "", "", "down down down down enter x x x - x x"},
                      SteerCase{"orthocentre_trail", "", "", "down down down down down enter x x x x"},
                      SteerCase{"left_with_menu", "", "", "down enter x menu"},
                      SteerCase{"ended", "", "", "esc"}),
    veludra::testing::CaseName());

}  // namespace
}  // namespace veludra
