// The file an output's contents go to until the commit, and its placing.
// A regular output's temporary is in the target's own folder: unnamed while
// it is written where the file system allows it and the process can name it
// at commit (by linking the descriptor itself, as root may, or through
// /proc), so that a killed run leaves nothing behind; else a short hidden
// name that always fits the file-name limit. A journal's is named and kept
// on request; a direct output's is an unnamed staging file in the temporary
// folder, never placed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <utility>

#include "output/reached_name.h"

namespace veludra {

class Temporary {
public:
    // name: the output's as given, for messages.
    explicit Temporary(std::filesystem::path name) : name_(std::move(name)) {}
    // Closes it, and removes a named one that was neither placed nor kept.
    ~Temporary() { discard(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // Each opens the temporary once. Throws HostError ("cannot write "NAME"...").
    void open_beside(const std::filesystem::path& target, mode_t mode);
    // O_EXCL: an existing journal name fails with EEXIST, for the caller to
    // word. The journal is locked (flock) while it is open.
    int open_journal(const std::filesystem::path& journal);
    void open_staging();

    int fd() const { return fd_; }
    // From now on a failure keeps a named temporary under its name.
    void keep() { kept_ = true; }

    // Takes `target` only while it is free, so that nothing that appeared
    // there is replaced: an unnamed temporary is linked to it, a named one
    // renamed without replacing (or, where the file system cannot, linked
    // and its own name removed). False when the name is taken.
    bool take_free_name(const std::filesystem::path& target);
    // Swaps itself with the existing regular file `reached` decided on, so
    // that take_back can swap it back, after a look that the name still
    // holds that file and not a link or folder put in its place; what was
    // swapped out is looked at again, and swapped back if it was not that
    // file ("it changed during the run"). A file system that cannot swap
    // gets a plain rename, which cannot be undone.
    void replace(const ReachedName& reached);
    // Undoes take_free_name or replace: a file made is removed only while
    // its name still holds it.
    void take_back(const std::filesystem::path& target) noexcept;
    // After every output is in place: the replaced contents, now under the
    // temporary name, are removed, and the folder is synced so that the new
    // names survive a crash.
    void settle(const std::filesystem::path& target) noexcept;
    void discard() noexcept;

private:
    // How an unnamed temporary gets its name at commit.
    enum class Unnamed { no, by_descriptor, through_proc };
    int link_unnamed(const std::filesystem::path& name) const;
    // Whether the temporary's name still holds the file it has open.
    bool name_holds_ours() const;

    std::filesystem::path name_;
    int fd_ = -1;
    Unnamed unnamed_ = Unnamed::no;
    std::filesystem::path path_;  // its name, once it has one
    bool kept_ = false;
    enum class Placed { no, swapped, created, replaced } placed_ = Placed::no;
};

}  // namespace veludra
