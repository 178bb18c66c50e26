// What an output's name reaches, decided once when the output is added and
// looked at again before its temporary takes the name: the final target
// after its links, whether it is a file to replace (regular) or one to
// write into (direct: a pipe, a device, a descriptor reached through
// /proc), and its identity, by which two names are found to be one file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace veludra {

enum class OutputKind { regular, direct };

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string new_name;  // the name in that folder, for a file yet to be made
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct ReachedName {
    OutputKind kind = OutputKind::regular;
    // regular: the final file (or the name it is to be made under); direct:
    // the name to open.
    std::filesystem::path target;
    // A file yet to be made is known by its folder and its name there.
    FileIdentity identity;
    bool exists = false;
    bool is_fifo = false;
    int own_descriptor = -1;  // N of /proc/self/fd/N
    friend bool operator==(const ReachedName&, const ReachedName&) = default;
};

// Follows the name one link at a time, so that a link whose target does
// not exist yet leads to that target instead of being replaced. Refuses
// (fail_output, with the name) a folder, a missing folder, a regular file
// that may not be written or whose owner made it read-only, a closed
// standard descriptor and a loop of links.
ReachedName reach(const std::filesystem::path& name);

// The identity of a file the run reads; none where the name reaches nothing.
std::optional<FileIdentity> identity_of_input(const std::filesystem::path& name);
std::optional<FileIdentity> identity_of_standard_input();

}  // namespace veludra
