/*
 * Wraps system calls so that callers see either a plain result with errno still meaningful or,
 * through the fail_output pair, an exception naming the output. The descriptor and write helpers
 * hide retries and renumbering.
 */
#include "output/file_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/quoting.h"

namespace veludra {

namespace fs = std::filesystem;

void fail_output(const fs::path& name, int error) {
    throw FileError("cannot write " + in_quotes(name.string()) + ": " + std::strerror(error), error);
}

void fail_output(const fs::path& name, const std::string& reason) {
    throw HostError("cannot write " + in_quotes(name.string()) + ": " + reason);
}

fs::path folder_of(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

int above_standard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    // Takes the lowest free number from 3 up. The original is closed even if this fails, so the
    // caller is then left with -1 and nothing to close.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

bool write_all(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                // Waits without a timeout. A descriptor in error also wakes the poll, and the
                // repeated write then reports the real errno.
                pollfd ready{fd, POLLOUT, 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return false;
        }
        // After a short write only the rest is sent: 100 bytes with 60 accepted leave 40 for the
        // next round.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool flags_unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

int rename_with(const fs::path& from, const fs::path& to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace veludra
