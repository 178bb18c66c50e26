/*
 * Checks what a live host is told when a replayed program is handed over to it: the words still
 * standing on the screen, then the caption, the place in the program and the picture around them.
 * A recording host turns the calls it gets into lines of text, so one vector comparison checks
 * content and order together. The place last told lives in an optional outside the hand-over
 * objects, which lets a later one know what an earlier one already said.
 */
#include "session/hand_over.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screen/host.h"
#include "screen/screen.h"

namespace veludra {
namespace {

using Told = std::vector<std::string>;

// A live host that writes down what it is told, one line a call.
class Listening final : public Host {
public:
    void show(const Surface& surface) override {
        const PixelBox box = surface.changed();
        // The box is written as left, top, right, bottom, with right and bottom one past the last
        // pixel, so a full screen reads 0 0 640 480.
        told.push_back("show " + std::to_string(box.left) + ' ' + std::to_string(box.top) + ' ' +
                       std::to_string(box.right) + ' ' + std::to_string(box.bottom));
    }
    std::string take_key() override { return ""; }
    std::int32_t clock_hundredths() override { return 0; }
    void beep() override {}
    void set_caption(std::string_view caption) override { told.push_back("caption " + std::string(caption)); }
    void set_menu(std::span<const int> rows, int highlighted) override {
        std::string line = "menu";
        for (const int row : rows) line += ' ' + std::to_string(row);
        told.push_back(line + " at " + std::to_string(highlighted));
    }
    void set_lesson_keys(LessonKeys keys) override {
        told.push_back(keys == LessonKeys::go_on ? "lesson go_on" : "lesson step_and_turn");
    }
    void text_printed(const PrintedText& text) override {
        told.push_back("text " + std::to_string(text.row) + ',' + std::to_string(text.column) + " \"" +
                       std::string(text.utf8) + "\" " + std::to_string(text.colour) + " after " +
                       std::to_string(text.clears));
    }
    Told told;
};

// The clears field stays 0 here; the count that comes out after "after" is the one given to keep
// as its second argument.
PrintedText text_at(int row, int column, std::string_view utf8, int colour = 15) {
    return {row, column, utf8, colour, 0};
}

TEST(HandedOverWords, TellTheLatestTextOfEachCellSinceTheLastClearInTheOrderWritten) {
    HandedOverWords words;
    // Kept at 0 clears, this word is dropped once words arrive with a count of 1.
    words.keep(text_at(2, 1, "gone"), 0);
    words.keep(text_at(5, 10, "first"), 1);
    words.keep(text_at(30, 80, "corner"), 1);
    words.keep(text_at(1, 1, "second", 4), 1);
    // Same cell as "first": it replaces that word and moves to the end of the order, behind
    // "second".
    words.keep(text_at(5, 10, "third"), 1);
    // Outside the 30 rows and 80 columns: not a cell.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{0, 1}, {31, 1}, {1, 0}, {1, 81}}) {
        words.keep(text_at(row, column, "outside"), 1);
    }
    Listening live;
    words.hand_over(live);
    EXPECT_EQ(live.told, (Told{"text 30,80 \"corner\" 15 after 1", "text 1,1 \"second\" 4 after 1",
                               "text 5,10 \"third\" 15 after 1"}));
    // Handed over once: a second hand-over tells nothing.
    words.hand_over(live);
    EXPECT_EQ(live.told.size(), 3u);
}

TEST(HandOver, TellsTheCaptionThePlaceTheWholeScreenAndTheWordsInThatOrder) {
    std::optional<PlaceOfProgram> told_live;
    HandOver hand_over(told_live);
    hand_over.set_caption("Triangle");
    hand_over.set_menu(std::vector<int>{4, 6}, 1);
    // This replaces the menu set just before, so no menu line is expected.
    hand_over.set_lesson_keys(LessonKeys::step_and_turn);
    hand_over.words().keep(text_at(3, 7, "word"), 0);
    Surface shown;
    // Leaves a single changed pixel, to show that the hand-over still reports the whole screen.
    shown.clear_changed();
    shown.set(10, 20, Colour(9));
    Listening live;
    hand_over.hand_over(live, &shown);
    EXPECT_EQ(live.told, (Told{"caption Triangle", "lesson step_and_turn", "show 0 0 640 480",
                               "text 3,7 \"word\" 15 after 0"}));
}

TEST(HandOver, TellsThePlaceOnlyWhenItIsNotWhatTheLiveHostWasToldLast) {
    std::optional<PlaceOfProgram> told_live;
    Listening live;
    {
        HandOver first(told_live);
        first.tell_place(live);  // nowhere yet
        first.set_menu(std::vector<int>{4, 6}, 0);
        first.tell_place(live);
        first.tell_place(live);
        first.set_menu(std::vector<int>{4, 6}, 1);
        first.tell_place(live);
    }
    // The next replay lands where the live host already is, then moves on.
    HandOver second(told_live);
    second.set_menu(std::vector<int>{4, 6}, 1);
    // The place equals the one in told_live and there is no surface, so only the caption, still
    // empty, is told.
    second.hand_over(live, nullptr);
    second.set_lesson_keys(LessonKeys::go_on);
    second.tell_place(live);
    EXPECT_EQ(live.told, (Told{"menu 4 6 at 0", "menu 4 6 at 1", "caption ", "lesson go_on"}));
}

}  // namespace
}  // namespace veludra
