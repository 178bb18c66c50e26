// A file that must not exist yet, written whole or not at all: the pictures
// that F12 saves never overwrite anything, not even a file that appears
// between choosing the name and writing it.
#pragma once

#include <filesystem>
#include <span>

namespace veludra {

// Writes contents to a new file at path: into an unnamed temporary in the
// same folder, synced, then linked to the name, which fails if the name is
// taken (O_TMPFILE and linkat; where the file system has no O_TMPFILE, the
// name itself is created with O_EXCL and removed again if the write fails).
// Returns 0, or the errno of the failure: EEXIST when the name is taken.
int write_new_file(const std::filesystem::path& path, std::span<const unsigned char> contents);

}  // namespace veludra
