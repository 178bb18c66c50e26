// The keys of a session: every key the program read, with
// back_to_menu_entry where a lesson was left at once, the keys a step back
// took away for a step forward, the pictures of a few moments on the way
// (kept_moments.h), and where the program came back to the menu from a
// lesson (its lesson returns). A record of the session listens
// (SessionJournal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/surface.h"
#include "session/kept_moments.h"
#include "session/key_list.h"

namespace veludra {

// What a session's record is told as the session goes (see output/key_journal.h).
class SessionJournal {
public:
    virtual ~SessionJournal() = default;
    // The program read the key live (or left a lesson: back_to_menu_entry),
    // after the lesson had waited for it this long (0 when it was waiting).
    virtual void key_read(const std::string& key, double waited_s) = 0;
    // A step back took the last key away.
    virtual void stepped_back() = 0;
    // The teacher marked this moment (F12).
    virtual void marked() = 0;
};

// Real microseconds on a steady clock, for the waits a journal is told.
using RealClock = std::function<std::int64_t()>;

// The first key poll of the menu after a lesson: keys_read entries had
// been read, and the menu highlights that lesson's item. The program's
// whole state there is the item (see steering.h).
struct LessonReturn {
    std::size_t keys_read = 0;
    int item = 0;
};

class SessionKeys {
public:
    // start: keys played at once, on the virtual clock, before the session
    // goes live (they count as read).
    explicit SessionKeys(KeyList start = {}) : keys_(std::move(start)) {}

    // Every key the program read, oldest first, with back_to_menu_entry
    // where a lesson was left at once.
    const KeyList& keys() const { return keys_; }

    // The program read a key live; waited_s as SessionJournal says. A key
    // that a step forward pressed keeps the keys after it for the next
    // step forward; any other key forgets them.
    void read(const std::string& key, double waited_s);

    bool can_step_back() const { return !keys_.empty(); }
    // Takes the last key away, for a step forward; false when there is none.
    // A key pressed by a step forward and not read yet goes back first. The
    // moments and lesson returns after the keys that remain are forgotten.
    bool step_back();
    // The key a step forward presses (back_to_menu_entry: leave the lesson),
    // or nullopt when nothing was stepped back from.
    std::optional<std::string> step_forward();
    // How many keys a step forward can press again.
    std::size_t forward_keys() const { return forward_.size() + pressed_forward_.size(); }

    void mark();
    // Told of every key read, step back and mark from now on (none: null).
    void set_journal(SessionJournal* journal) { journal_ = journal; }

    // The pictures of moments (kept_moments.h): keys_read is how many
    // entries had been read at the first key poll after them.
    static constexpr std::size_t snapshot_every = KeptMoments::snapshot_every;
    static constexpr std::size_t kept_snapshots = KeptMoments::kept_snapshots;
    using Snapshot = KeptMoment;
    bool wants_snapshot(std::size_t keys_read) const { return moments_.wants(keys_read); }
    void keep_snapshot(std::size_t keys_read, const Surface& surface) { moments_.keep(keys_read, surface); }
    const Snapshot* snapshot_for(const KeyList& replay) const { return moments_.latest_passed_by(replay); }
    KeptMoments& snapshots() { return moments_; }
    const KeptMoments& snapshots() const { return moments_; }

    // A lesson return met at keys_read entries (kept once, in order).
    void keep_lesson_return(LessonReturn back);
    // The latest lesson return at or before `keys` entries, or null.
    const LessonReturn* lesson_return_by(std::size_t keys) const;
    std::size_t lesson_returns() const { return returns_.size(); }

private:
    KeptMoments moments_;
    KeyList keys_;
    KeyList forward_;          // the next step forward's key last
    KeyList pressed_forward_;  // pressed by a step forward, not read yet; oldest first
    std::vector<LessonReturn> returns_;  // ascending
    SessionJournal* journal_ = nullptr;
};

}  // namespace veludra
