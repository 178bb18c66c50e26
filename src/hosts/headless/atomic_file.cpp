/*
 * Replaces a file in two steps, so that a failure while writing leaves the old contents in place.
 * The StagedFile constructor writes and syncs a temporary file beside the target, and commit
 * renames it over the target; destruction without a commit removes it. Targets that exist but are
 * not regular files are instead written directly at commit.
 */
#include "hosts/headless/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "screen/host.h"

namespace veludra {
namespace {

[[noreturn]] void fail(const std::filesystem::path& target, int error) {
    throw HostError("cannot write " + target.string() + ": " + std::strerror(error));
}

// Opens a temporary file that did not exist before, named after the target
// and this process, so that two runs writing the same target do not meet.
int open_temporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    const std::string stem = target.string() + ".tmp" + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
        // O_EXCL makes an existing name fail with EEXIST, which moves on to the next suffix; other
        // errors end the search.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes everything, across short writes and interrupts; false with errno set
// on failure.
bool write_all(int fd, std::span<const std::byte> contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write leaves the rest in the span for the next round.
        contents = contents.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

StagedFile::StagedFile(std::filesystem::path target, std::span<const std::byte> contents)
    : target_(std::move(target)) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Renaming over a link would replace the link, not the file it names.
    if (fs::is_symlink(fs::symlink_status(target_, error))) {
        const fs::path resolved = fs::canonical(target_, error);
        if (!error) target_ = resolved;
    }
    const fs::file_status status = fs::status(target_, error);
    if (fs::is_directory(status)) fail(target_, EISDIR);
    // A device or pipe must be written through, as a rename would put a regular file in its place.
    // The contents are copied because they are needed again at commit.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        direct_ = true;
        direct_contents_.assign(contents.begin(), contents.end());
        return;
    }
    const int fd = open_temporary(target_, temporary_);
    if (fd < 0) {
        const int error = errno;
        temporary_.clear();
        fail(target_, error);
    }
    // Synced before any rename, so that the target's name does not come to refer to data still
    // unwritten.
    const bool written = write_all(fd, contents) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    const int write_error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        // If writing succeeded, the failure came from close and errno is its own. The file is
        // unlinked here because the destructor does not run when a constructor throws.
        const int error = written ? errno : write_error;
        ::unlink(temporary_.c_str());
        temporary_.clear();
        fail(target_, error);
    }
}

StagedFile::~StagedFile() {
    // An empty name means there is no temporary file to remove, as for a direct target.
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void StagedFile::commit() {
    if (committed_) return;
    if (direct_) {
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) fail(target_, errno);
        const bool written = write_all(fd, direct_contents_);
        const int error = errno;
        ::close(fd);
        if (!written) fail(target_, error);
        committed_ = true;
        return;
    }
    // Both names share a directory, so the rename replaces the target in one step.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        temporary_.clear();
        fail(target_, error);
    }
    committed_ = true;
}

void write_file_atomically(const std::filesystem::path& target, std::span<const std::byte> contents) {
    StagedFile file(target, contents);
    file.commit();
}

}  // namespace veludra
