/*
 * Writes bytes to a name not yet taken by one of two routes, which share a write loop and report
 * failure as an errno value, so a caller can try another name on EEXIST.
 */
#include "hosts/sdl/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace veludra {
namespace {

// A write may take only part: if 10 of 25 bytes go, the next call offers the last 15.
int write_all(int fd, std::span<const unsigned char> contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += std::size_t(wrote);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

int write_new_file(const std::filesystem::path& path, std::span<const unsigned char> contents) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        int error = write_all(fd, contents);
        if (error == 0) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            // The /proc entry is a symbolic link, so it must be followed to name the open file
            // itself.
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) error = errno;
        }
        ::close(fd);
        return error;
    }
    // A missing folder also gives ENOENT; the open below then reports it.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return errno;
    fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int error = write_all(fd, contents);
    if (::close(fd) != 0 && error == 0) error = errno;
    // Reached only after O_EXCL succeeded, so a file that already held the name is not removed.
    if (error != 0) ::unlink(path.c_str());
    return error;
}

}  // namespace veludra
