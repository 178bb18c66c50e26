// The keys of a session: every key the program read, with
// back_to_menu_entry where a lesson was left at once, the keys a step back
// took away for a step forward, and the pictures of a few moments on the way
// (kept_moments.h). A record of the session listens (SessionJournal).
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

class SessionKeys {
public:
    // start: keys played at once, on the virtual clock, before the session
    // goes live (they count as read).
    explicit SessionKeys(std::vector<std::string> start = {}) : keys_(std::move(start)) {}

    // Every key the program read, oldest first, with back_to_menu_entry
    // where a lesson was left at once.
    const std::vector<std::string>& keys() const { return keys_; }

    // The program read a key live; waited_s as SessionJournal says. A key
    // that a step forward pressed keeps the keys after it for the next
    // step forward; any other key forgets them.
    void read(const std::string& key, double waited_s);

    bool can_step_back() const { return !keys_.empty(); }
    // Takes the last key away, for a step forward; false when there is none.
    // A key pressed by a step forward and not read yet goes back first. The
    // moments after the keys that remain are forgotten.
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
    const Snapshot* snapshot_for(const std::vector<std::string>& replay) const {
        return moments_.latest_passed_by(replay);
    }
    KeptMoments& snapshots() { return moments_; }
    const KeptMoments& snapshots() const { return moments_; }

private:
    KeptMoments moments_;
    std::vector<std::string> keys_;
    std::vector<std::string> forward_;          // the next step forward's key last
    std::vector<std::string> pressed_forward_;  // pressed by a step forward, not read yet; oldest first
    SessionJournal* journal_ = nullptr;
};

}  // namespace veludra
