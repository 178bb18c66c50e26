#include "output/output_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "output/quoting.h"
#include "output/standard_descriptors.h"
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
    reached_ = resolve();
    // One of ours (/dev/stdout) is written through a copy of the descriptor,
    // where it stands: after what the shell's `>` or `>>` left there.
    if (reached_.own_descriptor >= 0) {
        descriptor_ = ::fcntl(reached_.own_descriptor, F_DUPFD_CLOEXEC, 3);
        if (descriptor_ < 0) fail(errno);
    }
}

OutputFile::OutputFile(fs::path name, NewFile) : name_(std::move(name)) { reached_.target = name_; }

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    if (descriptor_ >= 0) ::close(descriptor_);
    fd_ = descriptor_ = -1;
    if (placed_ == Placed::no && !temporary_.empty() && !(keep_journal_ && temporary_ == journal_name_)) {
        ::unlink(temporary_.c_str());
    }
    temporary_.clear();
}

void OutputFile::reserve(std::size_t bytes) {
    flush();
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) fail(errno);
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, end, static_cast<off_t>(bytes)) != 0 && !flags_unsupported(errno)) {
        fail(errno);
    }
}

void OutputFile::fail(int error) const {
    throw FileError("cannot write " + in_quotes(name_.string()) + ": " + std::strerror(error), error);
}

void OutputFile::fail(const std::string& reason) const {
    throw HostError("cannot write " + in_quotes(name_.string()) + ": " + reason);
}

void OutputFile::fail_changed() const { fail("it changed during the run"); }

// Follows the name one link at a time, so that a link whose target does not
// exist yet leads to that target instead of being replaced.
OutputFile::Reached OutputFile::resolve() const {
    if (name_.empty()) fail(ENOENT);
    Reached reached;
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
            reached.target = path;
            reached.identity = {folder_status.st_dev, folder_status.st_ino, file.string()};
            return reached;
        }
        if (S_ISLNK(status.st_mode)) {
            if (in_proc(folder_of(path))) {
                // Only the kernel can follow it: the file it names is whatever
                // stat finds, written to directly.
                if (::stat(path.c_str(), &status) != 0) fail(errno);
                if (S_ISDIR(status.st_mode)) fail(EISDIR);
                reached.own_descriptor = own_descriptor(path);
                // A standard descriptor the program was started without holds
                // /dev/null only so that nothing else takes its number.
                if (standard_descriptor_was_closed(reached.own_descriptor)) fail(ENOENT);
                reached.kind = Kind::direct;
                reached.is_fifo = S_ISFIFO(status.st_mode);
                reached.target = path;
                reached.identity = {status.st_dev, status.st_ino, {}};
                return reached;
            }
            std::error_code error;
            const fs::path to = fs::read_symlink(path, error);
            if (error) fail(error.value());
            path = to.is_absolute() ? to : folder_of(path) / to;
            continue;
        }
        if (S_ISDIR(status.st_mode)) fail(EISDIR);
        reached.target = path;
        reached.identity = {status.st_dev, status.st_ino, {}};
        reached.exists = true;
        if (S_ISREG(status.st_mode)) {
            // A file its owner made read-only is not replaced behind its
            // back, not even by root, whom access() lets write anything.
            if (::access(path.c_str(), W_OK) != 0) fail(errno);
            if ((status.st_mode & S_IWUSR) == 0) fail(EACCES);
        } else {
            reached.kind = Kind::direct;
            reached.is_fifo = S_ISFIFO(status.st_mode);
        }
        return reached;
    }
    fail(ELOOP);
}

void OutputFile::open_temporary(mode_t mode) {
    const fs::path folder = folder_of(reached_.target);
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
    // What cannot be kept refuses the output now, before the run.
    if (reached_.exists) keep_what_it_replaces();
}

// The temporary gets the owner, group, mode and extended attributes of the
// file it replaces, in an order that keeps them: a change of owner clears
// the setuid and setgid bits and a file capability, so the mode comes last.
// Writing clears them too (the setuid bit for a user, a capability for
// anyone): commit sets them again after the last write.
void OutputFile::keep_what_it_replaces() {
    struct stat target {};
    struct stat temporary {};
    if (::lstat(reached_.target.c_str(), &target) != 0 || !S_ISREG(target.st_mode) ||
        target.st_dev != reached_.identity.device || target.st_ino != reached_.identity.inode) {
        fail_changed();
    }
    if (::fstat(fd_, &temporary) != 0) fail(errno);
    if ((temporary.st_uid != target.st_uid || temporary.st_gid != target.st_gid) &&
        ::fchown(fd_, target.st_uid, target.st_gid) != 0) {
        fail(std::string("cannot keep its owner and group: ") + std::strerror(errno));
    }
    keep_attributes();
    const mode_t mode = target.st_mode & 07777;
    if (::fchmod(fd_, mode) != 0) fail(std::string("cannot keep its permissions: ") + std::strerror(errno));
    // Without the right to, the kernel drops a setgid bit without a word.
    if (::fstat(fd_, &temporary) != 0) fail(errno);
    if ((temporary.st_mode & 07777) != mode) fail(std::string("cannot keep its permissions: ") + std::strerror(EPERM));
}

void OutputFile::keep_attributes() {
    const char* target = reached_.target.c_str();
    // A list or a value that grows between asking its size and reading it
    // is read again.
    const auto read_all = [](auto&& read, std::vector<char>& into) {
        for (;;) {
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
    };
    std::vector<char> names;
    if (!read_all([&](char* at, std::size_t size) { return ::llistxattr(target, at, size); }, names)) {
        if (errno == ENOTSUP) return;
        fail(std::string("cannot read its extended attributes: ") + std::strerror(errno));
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (name.empty()) continue;
        std::vector<char> value;
        std::vector<char> present;
        if (!read_all([&](char* into, std::size_t size) { return ::lgetxattr(target, name.c_str(), into, size); },
                      value)) {
            if (errno == ENODATA) continue;
            fail("cannot read its extended attribute " + in_quotes(name) + ": " + std::strerror(errno));
        }
        // One the temporary already has (a security label, say) need not be set.
        if (read_all([&](char* into, std::size_t size) { return ::fgetxattr(fd_, name.c_str(), into, size); },
                     present) &&
            present == value) {
            continue;
        }
        if (::fsetxattr(fd_, name.c_str(), value.data(), value.size(), 0) != 0) {
            fail("cannot keep its extended attribute " + in_quotes(name) + ": " + std::strerror(errno));
        }
    }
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
    if (!journal_name_.empty()) {
        if (!write_all(fd_, bytes)) fail(errno);
        return;
    }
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
    if (reached_.kind != Kind::regular) return;
    if (reached_.exists) keep_what_it_replaces();
    if (::fsync(fd_) != 0) fail(errno);
}

void OutputFile::deliver(std::chrono::milliseconds reader_wait) {
    // Without O_NONBLOCK, opening a FIFO nobody reads would wait for ever.
    const auto give_up = std::chrono::steady_clock::now() + reader_wait;
    int out = descriptor_;
    descriptor_ = -1;
    while (out < 0) {
        out = ::open(reached_.target.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (out >= 0) {
            const int flags = ::fcntl(out, F_GETFL);
            if (flags >= 0) ::fcntl(out, F_SETFL, flags & ~O_NONBLOCK);
            break;
        }
        if (errno == EINTR) continue;
        if (errno != ENXIO || !reached_.is_fifo) fail(errno);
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

// Gives the unnamed temporary a name, the way open_temporary found, else
// the other way (/proc unmounted since, say); -1 with errno on failure.
int OutputFile::link_unnamed(const fs::path& name) const {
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

// The temporary takes the target's name only while the name is free, so
// that nothing that appeared there is replaced: an unnamed temporary is
// linked to it, a named one renamed without replacing (or, where the file
// system cannot, linked and its own name removed). False when the name is
// taken.
bool OutputFile::take_free_name() {
    const char* target = reached_.target.c_str();
    if (unnamed_ != Unnamed::no) {
        if (link_unnamed(reached_.target) != 0) {
            if (errno == EEXIST) return false;
            fail(errno);
        }
    } else if (rename_with(temporary_, reached_.target, RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        if (!flags_unsupported(errno)) fail(errno);
        if (::link(temporary_.c_str(), target) != 0) {
            if (errno == EEXIST) return false;
            fail(errno);
        }
        ::unlink(temporary_.c_str());
    }
    temporary_.clear();
    placed_ = Placed::created;
    return true;
}

// Only where the name still reaches the file decided on when it was added:
// the same links to the same target, which is still the same file or still
// missing. An existing target is swapped with the temporary, so that
// take_back can swap it back, and only after a look that it is still the
// file, not a link or folder put in its place; what was swapped out is
// looked at again, and swapped back if it was not that file. A file system
// that cannot swap gets a plain rename, which cannot be undone.
void OutputFile::place() {
    try {
        if (resolve() != reached_) fail_changed();
    } catch (const HostError&) {
        fail_changed();
    }
    if (!reached_.exists) {
        if (!take_free_name()) fail_changed();
        return;
    }
    const fs::path folder = folder_of(reached_.target);
    for (int attempt = 0; temporary_.empty(); ++attempt) {
        const fs::path name = temporary_name(folder, attempt);
        if (link_unnamed(name) == 0) {
            temporary_ = name;
        } else if (errno != EEXIST || attempt == 100) {
            fail(errno);
        }
    }
    const auto is_the_target = [this](const fs::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
               status.st_dev == reached_.identity.device && status.st_ino == reached_.identity.inode;
    };
    if (!is_the_target(reached_.target)) fail_changed();
    if (rename_with(temporary_, reached_.target, RENAME_EXCHANGE) == 0) {
        placed_ = Placed::swapped;
        if (!is_the_target(temporary_)) {
            // What it was swapped with goes back; if even that fails, it
            // keeps the temporary's name rather than be removed as ours.
            if (rename_with(temporary_, reached_.target, RENAME_EXCHANGE) == 0) placed_ = Placed::no;
            fail_changed();
        }
        return;
    }
    const int error = errno;
    if (flags_unsupported(error)) {
        if (::rename(temporary_.c_str(), reached_.target.c_str()) == 0) {
            placed_ = Placed::replaced;
            return;
        }
        fail(errno);
    }
    if (error == ENOENT) fail_changed();
    fail(error);
}

void OutputFile::place_new() {
    if (!take_free_name()) fail(EEXIST);
}

// A file made at commit is removed only while its name still holds it.
void OutputFile::take_back() noexcept {
    if (placed_ == Placed::swapped) {
        if (rename_with(temporary_, reached_.target, RENAME_EXCHANGE) == 0) placed_ = Placed::no;
    } else if (placed_ == Placed::created) {
        struct stat ours {};
        struct stat there {};
        if (::fstat(fd_, &ours) == 0 && ::lstat(reached_.target.c_str(), &there) == 0 &&
            ours.st_dev == there.st_dev && ours.st_ino == there.st_ino && ::unlink(reached_.target.c_str()) == 0) {
            placed_ = Placed::no;
        }
    }
}

// After every output is in place: the replaced contents, now under the
// temporary name, are removed, and the folder is synced so that the new
// names survive a crash.
void OutputFile::settle() noexcept {
    if (placed_ == Placed::swapped) ::unlink(temporary_.c_str());
    if (placed_ != Placed::no) sync_folder(folder_of(reached_.target));
}

OutputFiles::OutputFiles(std::chrono::milliseconds reader_wait) : reader_wait_(reader_wait) {}

OutputFiles::~OutputFiles() = default;

void OutputFiles::refuse_clash(const OutputFile& file) const {
    for (const auto& other : files_) {
        if (other->reached_.identity != file.reached_.identity) continue;
        throw OutputClash(clash_label(other->option_, other->name_) + " and " + clash_label(file.option_, file.name_) +
                          " name the same file");
    }
}

OutputFile& OutputFiles::add(const fs::path& name, std::string option) {
    if (committed_ || failed_) throw std::logic_error("an output added after the commit");
    std::unique_ptr<OutputFile> file(new OutputFile(name, std::move(option)));
    refuse_clash(*file);
    if (file->reached_.kind == OutputFile::Kind::regular) {
        file->open_temporary();
    } else {
        file->open_staging();
    }
    files_.push_back(std::move(file));
    return *files_.back();
}

OutputFile& OutputFiles::add_journal(const fs::path& name, std::string option) {
    if (committed_ || failed_) throw std::logic_error("an output added after the commit");
    std::unique_ptr<OutputFile> file(new OutputFile(name, std::move(option)));
    refuse_clash(*file);
    if (file->reached_.kind == OutputFile::Kind::regular) {
        fs::path journal = file->reached_.target;
        journal += ".journal";
        file->fd_ = above_standard(::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file->fd_ < 0) {
            if (errno == EEXIST) {
                file->fail("the journal of an earlier session, " + in_quotes(journal.string()) +
                           ", is in the way (replay it, rename it or remove it)");
            }
            file->fail(errno);
        }
        file->temporary_ = journal;
        file->journal_name_ = journal;
        if (file->reached_.exists) file->keep_what_it_replaces();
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
        if (file->reached_.identity != input) continue;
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
            if (file->reached_.kind == OutputFile::Kind::direct) file->deliver(reader_wait_);
        }
        for (const auto& file : files_) {
            if (file->reached_.kind != OutputFile::Kind::regular) continue;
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
