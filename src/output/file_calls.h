// The small pieces that every unit of an output file uses: its failure, in
// one wording; descriptors that keep clear of the standard ones; whole
// writes; and the few system calls whose flags a file system may refuse.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "screen/host.h"

namespace veludra {

// What an output's failure with an errno throws, so that write_new_file
// can return that errno.
struct FileError : HostError {
    FileError(const std::string& message, int error) : HostError(message), error(error) {}
    int error;
};

// "cannot write "NAME": REASON", the errno's words (a FileError) or the
// reason given (a HostError).
[[noreturn]] void fail_output(const std::filesystem::path& name, int error);
[[noreturn]] void fail_output(const std::filesystem::path& name, const std::string& reason);

// The folder a file's name is in ("." for a bare name).
std::filesystem::path folder_of(const std::filesystem::path& file);

// A descriptor of this process's own never takes the number of a closed
// standard one, which /dev/stdout would then reach: fd itself, or a copy
// above 2 (fd closed). Keeps errno for a failure.
int above_standard(int fd);

// Writes everything, across short writes and interrupts (and a descriptor
// left non-blocking by whoever shares it); false with errno set.
bool write_all(int fd, std::span<const std::byte> bytes);

// An errno that says the file system does not know the flags asked for.
bool flags_unsupported(int error);

int rename_with(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags);

// Best effort: a folder that cannot be opened is not synced.
void sync_folder(const std::filesystem::path& folder);

}  // namespace veludra
