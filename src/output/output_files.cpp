// OutputFile and OutputFiles: an output's name decided (reached_name.h),
// its contents buffered into its temporary (temporary_file.h), and the set
// committed in the order output_files.h describes, with a replaced file's
// metadata kept (kept_metadata.h) and direct outputs written at the end
// (direct_delivery.h).
#include "output/output_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "output/direct_delivery.h"
#include "output/file_calls.h"
#include "output/kept_metadata.h"
#include "output/quoting.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t buffer_bytes = 64 * 1024;

// How a clash names a file: by its option, or by its name without one.
std::string clash_label(const std::string& option, const fs::path& name) {
    return option.empty() ? in_quotes(name.string()) : option;
}

// What is in the way of a journal: said for what it is, and never
// followed or opened for writing. A journal whose session still runs is
// locked by it (flock, held as long as that session has it open).
std::string journal_in_the_way(const fs::path& journal) {
    const std::string quoted = in_quotes(journal.string());
    struct stat status {};
    if (::lstat(journal.c_str(), &status) != 0) return std::strerror(errno);
    const auto something = [&](const char* what) {
        return std::string(what) + " of the journal's name, " + quoted + ", is in the way";
    };
    if (S_ISDIR(status.st_mode)) return something("a folder");
    if (S_ISLNK(status.st_mode)) return something("a symbolic link");
    if (S_ISFIFO(status.st_mode)) return something("a FIFO");
    if (!S_ISREG(status.st_mode)) return something("a file that is not a regular file");
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool running = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) ::close(fd);
    if (running) {
        return quoted + " is the journal of a session still running (record to another name, or end that "
                        "session first)";
    }
    return "the journal of an earlier session, " + quoted + ", is in the way (replay it, rename it or remove it)";
}

// A record's name must leave room for its journal's within the file-name
// limit, or the journal could not be made although the record could.
void check_room_for_journal_name(const fs::path& name, const fs::path& target) {
    long most = ::pathconf(folder_of(target).c_str(), _PC_NAME_MAX);
    if (most <= 0) most = NAME_MAX;
    const std::size_t longest = std::size_t(most) - journal_suffix.size();
    if (target.filename().string().size() > longest) {
        fail_output(name, "the name is too long for its journal (at most " + std::to_string(longest) +
                              " bytes, to leave room for \"" + std::string(journal_suffix) + "\")");
    }
}

}  // namespace

OutputFile::OutputFile(fs::path name, std::string option)
    : name_(std::move(name)), option_(std::move(option)), reached_(reach(name_)), temporary_(name_) {
    // One of ours (/dev/stdout) is written through a copy of the descriptor,
    // where it stands: after what the shell's `>` or `>>` left there.
    if (reached_.own_descriptor >= 0) {
        descriptor_ = ::fcntl(reached_.own_descriptor, F_DUPFD_CLOEXEC, 3);
        if (descriptor_ < 0) fail_output(name_, errno);
    }
}

OutputFile::OutputFile(fs::path name, NewFile) : name_(std::move(name)), temporary_(name_) {
    reached_.target = name_;
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept {
    temporary_.discard();
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
}

void OutputFile::reserve(std::size_t bytes) {
    flush();
    const off_t end = ::lseek(temporary_.fd(), 0, SEEK_END);
    if (end < 0) fail_output(name_, errno);
    if (::fallocate(temporary_.fd(), FALLOC_FL_KEEP_SIZE, end, static_cast<off_t>(bytes)) != 0 &&
        !flags_unsupported(errno)) {
        fail_output(name_, errno);
    }
}

void OutputFile::write(std::span<const std::byte> bytes) {
    if (!journal_name_.empty()) {
        // Whole writes or none: what a failed one wrote (a full disk takes
        // part of a line) is cut off again, so that the journal ends where
        // its last whole write did.
        const off_t end = ::lseek(temporary_.fd(), 0, SEEK_END);
        if (end < 0) fail_output(name_, errno);
        if (!write_all(temporary_.fd(), bytes)) {
            const int error = errno;
            if (::ftruncate(temporary_.fd(), end) != 0) {
                fail_output(name_, std::string(std::strerror(error)) + ", and what it wrote of a line stays (" +
                                       std::strerror(errno) + ")");
            }
            fail_output(name_, error);
        }
        return;
    }
    if (buffer_.size() + bytes.size() > buffer_bytes) flush();
    if (bytes.size() >= buffer_bytes) {
        if (!write_all(temporary_.fd(), bytes)) fail_output(name_, errno);
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::flush() {
    if (buffer_.empty()) return;
    if (!write_all(temporary_.fd(), buffer_)) fail_output(name_, errno);
    buffer_.clear();
}

void OutputFile::finish_contents() {
    flush();
    if (reached_.kind != OutputKind::regular) return;
    if (reached_.exists) keep_metadata(temporary_.fd(), reached_, name_);
    if (::fsync(temporary_.fd()) != 0) fail_output(name_, errno);
}

// Only where the name still reaches the file decided on when it was added:
// the same links to the same target, which is still the same file or still
// missing.
void OutputFile::place() {
    const std::string changed = "it changed during the run";
    try {
        if (reach(name_) != reached_) fail_output(name_, changed);
    } catch (const HostError&) {
        fail_output(name_, changed);
    }
    if (!reached_.exists) {
        if (!temporary_.take_free_name(reached_.target)) fail_output(name_, changed);
        return;
    }
    temporary_.replace(reached_);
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
    if (file->reached_.kind == OutputKind::regular) {
        file->temporary_.open_beside(file->reached_.target, 0666);
        // What cannot be kept refuses the output now, before the run.
        if (file->reached_.exists) keep_metadata(file->temporary_.fd(), file->reached_, file->name_);
    } else {
        file->temporary_.open_staging();
    }
    files_.push_back(std::move(file));
    return *files_.back();
}

OutputFile& OutputFiles::add_new(const fs::path& name, std::string option) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) == 0) {
        fail_output(name, "it is there already, and a numbered picture never replaces a file (move it away, "
                          "or name the screenshot otherwise)");
    }
    if (errno != ENOENT) fail_output(name, errno);
    OutputFile& file = add(name, std::move(option));
    if (file.reached_.exists || file.reached_.kind != OutputKind::regular) {
        throw std::logic_error("a free name reached an existing file");
    }
    return file;
}

OutputFile& OutputFiles::add_journal(const fs::path& name, std::string option) {
    if (committed_ || failed_) throw std::logic_error("an output added after the commit");
    std::unique_ptr<OutputFile> file(new OutputFile(name, std::move(option)));
    refuse_clash(*file);
    if (file->reached_.kind == OutputKind::regular) {
        check_room_for_journal_name(file->name_, file->reached_.target);
        fs::path journal = file->reached_.target;
        journal += journal_suffix;
        if (file->temporary_.open_journal(journal) < 0) {
            if (errno == EEXIST) fail_output(file->name_, journal_in_the_way(journal));
            fail_output(file->name_, errno);
        }
        file->journal_name_ = journal;
        if (file->reached_.exists) keep_metadata(file->temporary_.fd(), file->reached_, file->name_);
    } else {
        file->temporary_.open_staging();
    }
    files_.push_back(std::move(file));
    return *files_.back();
}

void OutputFiles::refuse_input(const fs::path& name, std::string_view option) const {
    if (const std::optional<FileIdentity> input = identity_of_input(name)) refuse_identity(*input, name, option);
}

void OutputFiles::refuse_standard_input(std::string_view option) const {
    if (const std::optional<FileIdentity> input = identity_of_standard_input()) refuse_identity(*input, "-", option);
}

void OutputFiles::refuse_identity(const FileIdentity& input, const fs::path& name, std::string_view option) const {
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
            if (file->reached_.kind != OutputKind::direct) continue;
            const int descriptor = file->descriptor_;
            file->descriptor_ = -1;
            deliver(file->temporary_.fd(), descriptor, file->reached_, file->name_, reader_wait_);
        }
        for (const auto& file : files_) {
            if (file->reached_.kind != OutputKind::regular) continue;
            file->place();
            placed.push_back(file.get());
        }
    } catch (...) {
        for (auto file = placed.rbegin(); file != placed.rend(); ++file) {
            (*file)->temporary_.take_back((*file)->reached_.target);
        }
        for (const auto& file : files_) file->discard();
        failed_ = true;
        throw;
    }
    for (OutputFile* file : placed) file->temporary_.settle(file->reached_.target);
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
        file.temporary_.open_beside(file.reached_.target, 0644);
        file.write(contents);
        file.finish_contents();
        if (!file.temporary_.take_free_name(file.reached_.target)) fail_output(path, EEXIST);
        file.temporary_.settle(file.reached_.target);
    } catch (const FileError& error) {
        return error.error;
    }
    return 0;
}

}  // namespace veludra
