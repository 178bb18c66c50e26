/*
 * Carries the owner, group, extended attributes and permission bits of an existing file over to an
 * open descriptor. It first checks that the path still leads to the very file identified earlier.
 * Ownership goes first, then attributes, then the mode, since each earlier step can disturb what a
 * later one sets. A step that fails ends in an exception, so metadata is not lost silently.
 */
#include "output/kept_metadata.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "output/file_calls.h"
#include "output/quoting.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;

// A list or a value that grows between asking its size and reading it is
// read again.
template <typename Read>
bool read_all(Read&& read, std::vector<char>& into) {
    for (;;) {
        // A call with size 0 only reports the size needed. ERANGE from the second call means the
        // data has outgrown the buffer, and the loop asks again.
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return false;
        into.resize(std::size_t(size));
        const ssize_t got = read(into.data(), into.size());
        if (got >= 0) {
            into.resize(std::size_t(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

void keep_attributes(int fd, const fs::path& target_path, const fs::path& name) {
    const char* target = target_path.c_str();
    std::vector<char> names;
    if (!read_all([&](char* at, std::size_t size) { return ::llistxattr(target, at, size); }, names)) {
        // A file system without extended attributes has nothing to keep, so this is success.
        if (errno == ENOTSUP) return;
        fail_output(name, std::string("cannot read its extended attributes: ") + std::strerror(errno));
    }
    for (std::size_t at = 0; at < names.size();) {
        // The list is a run of NUL-terminated names: for "user.a" and "user.b" the offset goes 0,
        // 7, 14, and 14 is the end.
        const std::string attribute(names.data() + at);
        at += attribute.size() + 1;
        if (attribute.empty()) continue;
        std::vector<char> value;
        std::vector<char> present;
        if (!read_all(
                [&](char* into, std::size_t size) { return ::lgetxattr(target, attribute.c_str(), into, size); },
                value)) {
            // The attribute was removed after the names were listed, so there is no value left to
            // copy.
            if (errno == ENODATA) continue;
            fail_output(name, "cannot read its extended attribute " + in_quotes(attribute) + ": " +
                                  std::strerror(errno));
        }
        // One the temporary already has (a security label, say) need not be set.
        if (read_all([&](char* into, std::size_t size) { return ::fgetxattr(fd, attribute.c_str(), into, size); },
                     present) &&
            present == value) {
            continue;
        }
        // Reached when the temporary lacks the attribute, holds another value or cannot be read.
        // Flags of 0 let the call create or replace.
        if (::fsetxattr(fd, attribute.c_str(), value.data(), value.size(), 0) != 0) {
            fail_output(name, "cannot keep its extended attribute " + in_quotes(attribute) + ": " +
                                  std::strerror(errno));
        }
    }
}

}  // namespace

void keep_metadata(int fd, const ReachedName& reached, const fs::path& name) {
    struct stat target {};
    struct stat temporary {};
    // lstat does not follow a symbolic link, so a link put in the file's place fails the
    // regular-file test; device and inode catch a different file under the same name.
    if (::lstat(reached.target.c_str(), &target) != 0 || !S_ISREG(target.st_mode) ||
        target.st_dev != reached.identity.device || target.st_ino != reached.identity.inode) {
        fail_output(name, "it changed during the run");
    }
    if (::fstat(fd, &temporary) != 0) fail_output(name, errno);
    // Changing ownership usually needs privilege, so the call is made only when an id differs.
    if ((temporary.st_uid != target.st_uid || temporary.st_gid != target.st_gid) &&
        ::fchown(fd, target.st_uid, target.st_gid) != 0) {
        fail_output(name, std::string("cannot keep its owner and group: ") + std::strerror(errno));
    }
    // Must follow fchown, which can drop file capabilities stored as an attribute, and precede
    // fchmod, because setting an access control list can alter the mode bits.
    keep_attributes(fd, reached.target, name);
    const mode_t mode = target.st_mode & 07777;
    if (::fchmod(fd, mode) != 0) fail_output(name, std::string("cannot keep its permissions: ") + std::strerror(errno));
    // Without the right to, the kernel drops a setgid bit without a word.
    if (::fstat(fd, &temporary) != 0) fail_output(name, errno);
    // If 02755 was asked for and 0755 came back, the setgid bit was dropped. The fchmod itself
    // succeeded and left no errno, so EPERM is supplied for the message.
    if ((temporary.st_mode & 07777) != mode) {
        fail_output(name, std::string("cannot keep its permissions: ") + std::strerror(EPERM));
    }
}

}  // namespace veludra
