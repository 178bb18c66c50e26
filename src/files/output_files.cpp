#include "files/output_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "files/quoting.h"
#include "screen/host.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t buffer_bytes = 64 * 1024;
// As many links as the kernel follows in one name before it gives ELOOP.
constexpr int max_links = 40;

fs::path folder_of(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A link inside /proc (/proc/self/fd/1, which /dev/stdout reaches) names an
// open descriptor; its text ("pipe:[1234]") is no path to follow.
bool in_proc(const fs::path& folder) {
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// Writes everything, across short writes and interrupts (and a descriptor
// left non-blocking by whoever shares it); false with errno set.
bool write_all(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd ready{fd, POLLOUT, 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// The name an unnamed temporary gets at commit, or a named one from the
// start: short, so that it fits the file-name limit whatever the target's
// name, and hidden, for the instant it is seen.
fs::path temporary_name(const fs::path& folder, int attempt) {
    return folder / (".veludra-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp");
}

int rename_with(const fs::path& from, const fs::path& to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

// A descriptor of this process's own never takes the number of a closed
// standard one, which /dev/stdout would then reach.
int above_standard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

// The number N when the link is /proc/self/fd/N (or this process's own
// /proc/PID/fd/N, which /dev/fd/N reaches), else -1.
int own_descriptor(const fs::path& link) {
    std::error_code error;
    const fs::path folder = fs::canonical(folder_of(link), error);
    if (error || folder != fs::path("/proc") / std::to_string(::getpid()) / "fd") return -1;
    const std::string number = link.filename().string();
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoi(number);
}

// What OutputFile::fail(int) throws: the message, and the errno for
// write_new_file.
struct FileError : HostError {
    FileError(const std::string& message, int error) : HostError(message), error(error) {}
    int error;
};

bool flags_unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// While alive, a write to a pipe whose reader has gone fails with EPIPE in
// this thread instead of killing the process; a SIGPIPE it raised is taken
// back before the old mask returns.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeHeld() {
        if (!was_pending_) {
            const timespec no_wait{};
            while (::sigtimedwait(&pipe_, nullptr, &no_wait) == SIGPIPE) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool was_pending_ = false;
};

// How a clash names a file: by its option, or by its name without one.
std::string clash_label(const std::string& option, const fs::path& name) {
    return option.empty() ? in_quotes(name.string()) : option;
}

}  // namespace

OutputFile::OutputFile(fs::path name, std::string option) : name_(std::move(name)), option_(std::move(option)) {
    resolve();
}

OutputFile::OutputFile(fs::path name, NewFile) : name_(std::move(name)), target_(name_) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    if (descriptor_ >= 0) ::close(descriptor_);
    fd_ = descriptor_ = -1;
    if (placed_ == Placed::no && !temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

void OutputFile::fail(int error) const {
    throw FileError("cannot write " + in_quotes(name_.string()) + ": " + std::strerror(error), error);
}

void OutputFile::fail(const std::string& reason) const {
    throw HostError("cannot write " + in_quotes(name_.string()) + ": " + reason);
}

// Follows the name one link at a time, so that a link whose target does not
// exist yet leads to that target instead of being replaced.
void OutputFile::resolve() {
    if (name_.empty()) fail(ENOENT);
    fs::path path = name_;
    for (int links = 0; links <= max_links; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) fail(errno);
            const fs::path folder = folder_of(path);
            struct stat folder_status {};
            if (::stat(folder.c_str(), &folder_status) != 0) fail(errno);
            if (!S_ISDIR(folder_status.st_mode)) fail(ENOTDIR);
            const fs::path file = path.filename();
            if (file.empty() || file == "." || file == "..") fail(EISDIR);
            kind_ = Kind::regular;
            target_ = path;
            identity_ = {folder_status.st_dev, folder_status.st_ino, file.string()};
            return;
        }
        if (S_ISLNK(status.st_mode)) {
            if (in_proc(folder_of(path))) {
                // Only the kernel can follow it: the file it names is whatever
                // stat finds, written to directly.
                if (::stat(path.c_str(), &status) != 0) fail(errno);
                if (S_ISDIR(status.st_mode)) fail(EISDIR);
                // One of ours (/dev/stdout) is written through a copy of the
                // descriptor, where it stands: after what the shell's `>`
                // or `>>` left there.
                if (const int number = own_descriptor(path); number >= 0) {
                    descriptor_ = ::fcntl(number, F_DUPFD_CLOEXEC, 3);
                    if (descriptor_ < 0) fail(errno);
                }
                kind_ = Kind::direct;
                is_fifo_ = S_ISFIFO(status.st_mode);
                target_ = path;
                identity_ = {status.st_dev, status.st_ino, {}};
                return;
            }
            std::error_code error;
            const fs::path to = fs::read_symlink(path, error);
            if (error) fail(error.value());
            path = to.is_absolute() ? to : folder_of(path) / to;
            continue;
        }
        if (S_ISDIR(status.st_mode)) fail(EISDIR);
        target_ = path;
        identity_ = {status.st_dev, status.st_ino, {}};
        target_exists_ = true;
        if (S_ISREG(status.st_mode)) {
            // A file its owner made read-only is not replaced behind its back.
            if (::access(path.c_str(), W_OK) != 0) fail(errno);
            kind_ = Kind::regular;
            target_mode_ = status.st_mode & 0777;
        } else {
            kind_ = Kind::direct;
            is_fifo_ = S_ISFIFO(status.st_mode);
        }
        return;
    }
    fail(ELOOP);
}

void OutputFile::open_temporary(mode_t mode) {
    const fs::path folder = folder_of(target_);
    fd_ = above_standard(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_ >= 0) {
        // It gets its name through /proc at commit; without /proc, a named
        // temporary instead.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        struct stat link {};
        if (::lstat(self.c_str(), &link) == 0) {
            unnamed_ = true;
        } else {
            ::close(fd_);
            fd_ = -1;
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        fail(errno);
    }
    for (int attempt = 0; fd_ < 0; ++attempt) {
        const fs::path name = temporary_name(folder, attempt);
        fd_ = above_standard(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd_ >= 0) {
            temporary_ = name;
        } else if (errno != EEXIST || attempt == 100) {
            fail(errno);
        }
    }
    if (target_exists_) ::fchmod(fd_, target_mode_);
}

// A direct output's contents wait in an unnamed file of the temporary folder,
// so that a long trace to a pipe costs no memory.
void OutputFile::open_staging() {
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
    if (fd_ < 0) fail(std::string(std::strerror(errno)) + " (keeping its contents in " + in_quotes(folder.string()) + ")");
}

void OutputFile::write(std::span<const std::byte> bytes) {
    if (buffer_.size() + bytes.size() > buffer_bytes) flush();
    if (bytes.size() >= buffer_bytes) {
        if (!write_all(fd_, bytes)) fail(errno);
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::flush() {
    if (buffer_.empty()) return;
    if (!write_all(fd_, buffer_)) fail(errno);
    buffer_.clear();
}

void OutputFile::finish_contents() {
    flush();
    if (kind_ == Kind::regular && ::fsync(fd_) != 0) fail(errno);
}

void OutputFile::deliver(std::chrono::milliseconds reader_wait) {
    // Without O_NONBLOCK, opening a FIFO nobody reads would wait for ever.
    const auto give_up = std::chrono::steady_clock::now() + reader_wait;
    int out = descriptor_;
    descriptor_ = -1;
    while (out < 0) {
        out = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (out >= 0) {
            const int flags = ::fcntl(out, F_GETFL);
            if (flags >= 0) ::fcntl(out, F_SETFL, flags & ~O_NONBLOCK);
            break;
        }
        if (errno == EINTR) continue;
        if (errno != ENXIO || !is_fifo_) fail(errno);
        if (std::chrono::steady_clock::now() >= give_up) {
            throw HostError("nobody reads " + in_quotes(name_.string()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    SigpipeHeld held;
    std::vector<std::byte> chunk(buffer_bytes);
    bool written = ::lseek(fd_, 0, SEEK_SET) == 0;
    while (written) {
        const ssize_t got = ::read(fd_, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            written = got == 0;
            break;
        }
        written = write_all(out, std::span(chunk).first(static_cast<std::size_t>(got)));
    }
    const int error = errno;
    const bool closed = ::close(out) == 0;
    if (!written) fail(error);
    if (!closed) fail(errno);
}

// Swapped with an existing target, so that take_back can swap it back;
// made without replacing anything when the target is new. A file system
// that cannot swap gets a plain rename, which cannot be undone.
void OutputFile::place() {
    if (unnamed_) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const fs::path folder = folder_of(target_);
        for (int attempt = 0; temporary_.empty(); ++attempt) {
            const fs::path name = temporary_name(folder, attempt);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = name;
            } else if (errno != EEXIST || attempt == 100) {
                fail(errno);
            }
        }
    }
    for (int tries = 0; tries < 4; ++tries) {
        const bool exists = ::access(target_.c_str(), F_OK) == 0 || errno != ENOENT;
        if (rename_with(temporary_, target_, exists ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0) {
            placed_ = exists ? Placed::swapped : Placed::created;
            return;
        }
        const int error = errno;
        if (flags_unsupported(error)) {
            if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
                placed_ = Placed::replaced;
                return;
            }
            fail(errno);
        }
        // The target came or went in between: look again.
        if (error != ENOENT && error != EEXIST) fail(error);
    }
    fail(EAGAIN);
}

// A new file takes its name only while the name is free: an unnamed
// temporary is linked to it, a named one renamed without replacing (or,
// where the file system cannot, linked and its own name removed).
void OutputFile::place_new() {
    if (unnamed_) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) fail(errno);
    } else if (rename_with(temporary_, target_, RENAME_NOREPLACE) != 0) {
        if (!flags_unsupported(errno)) fail(errno);
        if (::link(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
        ::unlink(temporary_.c_str());
    }
    placed_ = Placed::created;
}

void OutputFile::take_back() noexcept {
    if (placed_ == Placed::swapped) {
        if (rename_with(temporary_, target_, RENAME_EXCHANGE) == 0) placed_ = Placed::no;
    } else if (placed_ == Placed::created) {
        if (::unlink(target_.c_str()) == 0) {
            placed_ = Placed::no;
            temporary_.clear();
        }
    }
}

// After every output is in place: the replaced contents, now under the
// temporary name, are removed, and the folder is synced so that the new
// names survive a crash.
void OutputFile::settle() noexcept {
    if (placed_ == Placed::swapped) ::unlink(temporary_.c_str());
    if (placed_ != Placed::no) sync_folder(folder_of(target_));
}

OutputFiles::OutputFiles(std::chrono::milliseconds reader_wait) : reader_wait_(reader_wait) {}

OutputFiles::~OutputFiles() = default;

OutputFile& OutputFiles::add(const fs::path& name, std::string option) {
    if (committed_ || failed_) throw std::logic_error("an output added after the commit");
    std::unique_ptr<OutputFile> file(new OutputFile(name, std::move(option)));
    for (const auto& other : files_) {
        if (other->identity_ != file->identity_) continue;
        throw OutputClash(clash_label(other->option_, other->name_) + " and " +
                          clash_label(file->option_, file->name_) + " name the same file");
    }
    if (file->kind_ == OutputFile::Kind::regular) {
        file->open_temporary();
    } else {
        file->open_staging();
    }
    files_.push_back(std::move(file));
    return *files_.back();
}

void OutputFiles::refuse_input(const fs::path& name, std::string_view option) const {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) return;
    refuse_identity({status.st_dev, status.st_ino, {}}, name, option);
}

void OutputFiles::refuse_standard_input(std::string_view option) const {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) return;
    refuse_identity({status.st_dev, status.st_ino, {}}, "-", option);
}

void OutputFiles::refuse_identity(const OutputFile::Identity& input, const fs::path& name,
                                  std::string_view option) const {
    for (const auto& file : files_) {
        if (file->identity_ != input) continue;
        throw OutputClash(clash_label(std::string(option), name) + " and " + clash_label(file->option_, file->name_) +
                          " name the same file");
    }
}

void OutputFiles::commit() {
    if (committed_) return;
    if (failed_) throw std::logic_error("output files committed again after a failure");
    std::vector<OutputFile*> placed;
    try {
        for (const auto& file : files_) file->finish_contents();
        for (const auto& file : files_) {
            if (file->kind_ == OutputFile::Kind::direct) file->deliver(reader_wait_);
        }
        for (const auto& file : files_) {
            if (file->kind_ != OutputFile::Kind::regular) continue;
            file->place();
            placed.push_back(file.get());
        }
    } catch (...) {
        for (auto file = placed.rbegin(); file != placed.rend(); ++file) (*file)->take_back();
        for (const auto& file : files_) file->discard();
        failed_ = true;
        throw;
    }
    for (OutputFile* file : placed) file->settle();
    committed_ = true;
}

void write_file_atomically(const fs::path& target, std::span<const std::byte> contents) {
    OutputFiles outputs;
    outputs.add(target).write(contents);
    outputs.commit();
}

int write_new_file(const fs::path& path, std::span<const std::byte> contents) {
    try {
        OutputFile file(path, OutputFile::NewFile{});
        file.open_temporary(0644);
        file.write(contents);
        file.finish_contents();
        file.place_new();
        file.settle();
    } catch (const FileError& error) {
        return error.error;
    }
    return 0;
}

}  // namespace veludra
