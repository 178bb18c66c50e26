// The pictures of a few moments of a session, so that a replay need not
// draw from the start. A moment is the first key poll after every
// snapshot_every keys; the keys alone decide its screen, since a lesson is a
// pure function of the keys it has read. The session keeps the last
// kept_snapshots of them (KeptMoments); a run of the program takes the
// picture of the moment it starts from and keeps those it passes while it
// draws (RunMoments).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "screen/surface.h"
#include "session/key_list.h"

namespace veludra {

struct KeptMoment {
    std::size_t keys_read = 0;  // entries read at the first key poll after them
    std::unique_ptr<Surface> surface;
};

class KeptMoments {
public:
    static constexpr std::size_t snapshot_every = 256;
    static constexpr std::size_t kept_snapshots = 4;

    // Whether the first key poll after keys_read entries is a moment not kept yet.
    bool wants(std::size_t keys_read) const;
    // Keeps the picture if wants(keys_read), dropping the oldest beyond kept_snapshots.
    void keep(std::size_t keys_read, const Surface& surface);
    // The latest kept moment that a replay of these keys passes through at
    // a key poll, or null. A moment just before a lesson was left at once
    // is not one: the replay leaves at the first clock reading, maybe
    // before any poll.
    const KeptMoment* latest_passed_by(const KeyList& replay) const;
    // A step back left only keys_read entries: the moments after them are gone.
    void forget_after(std::size_t keys_read);

private:
    std::vector<KeptMoment> moments_;  // oldest first
};

// The kept moments as one run of the program on a screen meets them at its
// key polls.
class RunMoments {
public:
    // Both must outlive the run.
    RunMoments(KeptMoments& kept, Screen& screen) : kept_(kept), screen_(screen) {}

    // The run starts from this moment: the screen draws nothing before it,
    // then takes its picture. The moment must stay kept until then (nothing
    // is kept while the screen does not draw).
    void start_from(const KeptMoment& moment);

    // The program polls the keys after keys_read entries, last shown
    // `shown` (null: nothing yet). Only the first poll of a moment counts.
    void at_key_poll(std::size_t keys_read, const Surface* shown);

private:
    KeptMoments& kept_;
    Screen& screen_;
    const KeptMoment* start_ = nullptr;
    std::size_t polled_at_ = std::size_t(-1);
};

}  // namespace veludra
