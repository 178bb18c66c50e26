#include "session/live_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "screen/host.h"
#include "session/keyboard.h"

namespace veludra {
namespace {

using Keys = std::vector<std::string>;
constexpr std::int64_t second_us = 1'000'000;

// A live host whose every poll takes a second of real time and answers from
// a list: a key, "" (none waits) or "leave" (the teacher leaves the lesson).
class SlowLive final : public Host {
public:
    explicit SlowLive(std::int64_t& now_us, std::deque<std::string> answers)
        : now_us_(now_us), answers_(std::move(answers)) {}
    void show(const Surface&) override {}
    std::string take_key() override {
        now_us_ += second_us;
        std::string answer = answers_.front();
        answers_.pop_front();
        if (answer == "leave") throw BackToMenu{};
        return answer;
    }
    std::int32_t clock_hundredths() override {
        if (leave_at_clock) throw BackToMenu{};
        return 42;
    }
    void beep() override {}
    bool leave_at_clock = false;

private:
    std::int64_t& now_us_;
    std::deque<std::string> answers_;
};

class Journal final : public SessionJournal {
public:
    void key_read(const std::string& key, double waited_s) override {
        entries.push_back((key == back_to_menu_entry ? "leave" : key) + "@" + std::to_string(int(waited_s)));
    }
    void stepped_back() override {}
    void marked() override {}
    Keys entries;
};

TEST(LiveKeys, TellTheSessionEachKeyWithTheRealTimeTheLessonWaitedForIt) {
    std::int64_t now_us = 0;
    const RealClock real_now_us = [&] { return now_us; };
    SlowLive live(now_us, {"", "", "k", "j", "leave"});
    SessionKeys session;
    Journal journal;
    session.set_journal(&journal);
    LiveKeys keys(live, session, real_now_us);
    // Waiting from the start of the first poll that finds no key.
    EXPECT_EQ(keys.take_key(), "");
    EXPECT_EQ(keys.take_key(), "");
    EXPECT_EQ(keys.take_key(), "k");
    // Not waiting: from the start of its own poll.
    EXPECT_EQ(keys.take_key(), "j");
    EXPECT_EQ(keys.clock_hundredths(), 42);
    EXPECT_THROW(keys.take_key(), BackToMenu);
    // Left at a clock reading: no poll, so no wait.
    live.leave_at_clock = true;
    EXPECT_THROW(keys.clock_hundredths(), BackToMenu);
    EXPECT_EQ(journal.entries, (Keys{"k@3", "j@1", "leave@1", "leave@0"}));
    EXPECT_EQ(session.keys(), (Keys{"k", "j", back_to_menu_entry, back_to_menu_entry}));
}

TEST(LiveKeys, WithoutARealClockTellNoWaits) {
    std::int64_t now_us = 0;
    const RealClock none;
    SlowLive live(now_us, {"", "k"});
    SessionKeys session;
    Journal journal;
    session.set_journal(&journal);
    LiveKeys keys(live, session, none);
    keys.take_key();
    keys.take_key();
    EXPECT_EQ(journal.entries, Keys{"k@0"});
}

}  // namespace
}  // namespace veludra
