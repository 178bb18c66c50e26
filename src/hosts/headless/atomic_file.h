// Files written whole or not at all. The contents go to a temporary file in
// the target's own folder (so that the rename stays on one file system), are
// flushed to disk, and only then renamed over the target. Whatever fails, the
// temporary is removed and the target is left as it was. A target that is a
// symbolic link is written where the link points, and one that is a device or
// a pipe (/dev/stdout, say), which cannot be replaced, is written directly.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

namespace veludra {

// A file written to its temporary name and waiting to be put in place.
// Several can be staged first and committed together, so that a failure
// while writing any of them leaves none behind.
class StagedFile {
public:
    // Writes the contents to a new temporary file beside target (for a device
    // or pipe, keeps them for commit). Throws HostError ("cannot write
    // TARGET: REASON") when that fails or the target is a folder.
    StagedFile(std::filesystem::path target, std::span<const std::byte> contents);
    // Removes the temporary unless it was committed.
    ~StagedFile();

    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Renames the temporary over the target (writes a device or pipe). Throws
    // HostError when that fails, after removing the temporary.
    void commit();

    const std::filesystem::path& temporary() const { return temporary_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::vector<std::byte> direct_contents_;  // for a device or pipe
    bool direct_ = false;
    bool committed_ = false;
};

// Stages and commits one file.
void write_file_atomically(const std::filesystem::path& target, std::span<const std::byte> contents);

}  // namespace veludra
