#include "output/temporary_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "output/file_calls.h"
#include "output/quoting.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;

// The name an unnamed temporary gets at commit, or a named one from the
// start: short, so that it fits the file-name limit whatever the target's
// name, and hidden, for the instant it is seen.
fs::path temporary_name(const fs::path& folder, int attempt) {
    return folder / (".veludra-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp");
}

}  // namespace

void Temporary::open_beside(const fs::path& target, mode_t mode) {
    const fs::path folder = folder_of(target);
    fd_ = above_standard(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_ >= 0) {
        // It gets its name at commit: linked from the descriptor itself where
        // the process may (root may; asked for "." the kernel answers EEXIST
        // and makes nothing), else through /proc; with neither, a named
        // temporary instead.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        struct stat link {};
        if (::linkat(fd_, "", AT_FDCWD, (folder / ".").c_str(), AT_EMPTY_PATH) != 0 && errno == EEXIST) {
            unnamed_ = Unnamed::by_descriptor;
        } else if (::lstat(self.c_str(), &link) == 0) {
            unnamed_ = Unnamed::through_proc;
        } else {
            ::close(fd_);
            fd_ = -1;
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        fail_output(name_, errno);
    }
    for (int attempt = 0; fd_ < 0; ++attempt) {
        const fs::path name = temporary_name(folder, attempt);
        fd_ = above_standard(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd_ >= 0) {
            path_ = name;
        } else if (errno != EEXIST || attempt == 100) {
            fail_output(name_, errno);
        }
    }
}

int Temporary::open_journal(const fs::path& journal) {
    fd_ = above_standard(::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd_ >= 0) {
        path_ = journal;
        // Held until the descriptor closes: the running session's mark.
        ::flock(fd_, LOCK_EX | LOCK_NB);
    }
    return fd_;
}

bool Temporary::name_holds_ours() const {
    struct stat ours {};
    struct stat there {};
    return ::fstat(fd_, &ours) == 0 && ::lstat(path_.c_str(), &there) == 0 && ours.st_dev == there.st_dev &&
           ours.st_ino == there.st_ino;
}

// Unnamed, so that a long trace to a pipe costs no memory and a killed run
// leaves nothing.
void Temporary::open_staging() {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error) folder = "/tmp";
    fd_ = above_standard(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd_ < 0) {
        std::string pattern = (folder / "veludra-XXXXXX").string();
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0) ::unlink(pattern.c_str());
        fd_ = above_standard(fd_);
    }
    if (fd_ < 0) {
        fail_output(name_, std::string(std::strerror(errno)) + " (keeping its contents in " +
                               in_quotes(folder.string()) + ")");
    }
}

// Gives the unnamed temporary a name, the way open_beside found, else the
// other way (/proc unmounted since, say); -1 with errno on failure.
int Temporary::link_unnamed(const fs::path& name) const {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const auto by_descriptor = [&] { return ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH); };
    const auto through_proc = [&] {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    };
    const bool descriptor_first = unnamed_ == Unnamed::by_descriptor;
    if ((descriptor_first ? by_descriptor() : through_proc()) == 0) return 0;
    if (errno == EEXIST) return -1;
    const int error = errno;
    if ((descriptor_first ? through_proc() : by_descriptor()) == 0) return 0;
    if (errno != EEXIST) errno = error;
    return -1;
}

bool Temporary::take_free_name(const fs::path& target) {
    if (unnamed_ != Unnamed::no) {
        if (link_unnamed(target) != 0) {
            if (errno == EEXIST) return false;
            fail_output(name_, errno);
        }
    } else if (!name_holds_ours()) {
        fail_output(name_, "it changed during the run");
    } else if (rename_with(path_, target, RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        if (!flags_unsupported(errno)) fail_output(name_, errno);
        if (::link(path_.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) return false;
            fail_output(name_, errno);
        }
        ::unlink(path_.c_str());
    }
    path_.clear();
    placed_ = Placed::created;
    return true;
}

void Temporary::replace(const ReachedName& reached) {
    const fs::path folder = folder_of(reached.target);
    if (!path_.empty() && !name_holds_ours()) fail_output(name_, "it changed during the run");
    for (int attempt = 0; path_.empty(); ++attempt) {
        const fs::path name = temporary_name(folder, attempt);
        if (link_unnamed(name) == 0) {
            path_ = name;
        } else if (errno != EEXIST || attempt == 100) {
            fail_output(name_, errno);
        }
    }
    const auto is_the_target = [&reached](const fs::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
               status.st_dev == reached.identity.device && status.st_ino == reached.identity.inode;
    };
    const std::string changed = "it changed during the run";
    if (!is_the_target(reached.target)) fail_output(name_, changed);
    if (rename_with(path_, reached.target, RENAME_EXCHANGE) == 0) {
        placed_ = Placed::swapped;
        if (!is_the_target(path_)) {
            // What it was swapped with goes back; if even that fails, it
            // keeps the temporary's name rather than be removed as ours.
            if (rename_with(path_, reached.target, RENAME_EXCHANGE) == 0) placed_ = Placed::no;
            fail_output(name_, changed);
        }
        return;
    }
    const int error = errno;
    if (flags_unsupported(error)) {
        if (::rename(path_.c_str(), reached.target.c_str()) == 0) {
            placed_ = Placed::replaced;
            return;
        }
        fail_output(name_, errno);
    }
    if (error == ENOENT) fail_output(name_, changed);
    fail_output(name_, error);
}

void Temporary::take_back(const fs::path& target) noexcept {
    if (placed_ == Placed::swapped) {
        if (rename_with(path_, target, RENAME_EXCHANGE) == 0) placed_ = Placed::no;
    } else if (placed_ == Placed::created) {
        struct stat ours {};
        struct stat there {};
        if (::fstat(fd_, &ours) == 0 && ::lstat(target.c_str(), &there) == 0 && ours.st_dev == there.st_dev &&
            ours.st_ino == there.st_ino && ::unlink(target.c_str()) == 0) {
            placed_ = Placed::no;
        }
    }
}

void Temporary::settle(const fs::path& target) noexcept {
    if (placed_ == Placed::swapped) ::unlink(path_.c_str());
    if (placed_ != Placed::no) sync_folder(folder_of(target));
}

void Temporary::discard() noexcept {
    // Only while the name holds this file: a journal someone replaced may
    // be another session's.
    if (placed_ == Placed::no && !path_.empty() && !kept_ && fd_ >= 0 && name_holds_ours()) ::unlink(path_.c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace veludra
