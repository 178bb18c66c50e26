// The files one headless run writes (the screenshot, the trace, ...), decided
// as files, not as names, and committed together: whole or not at all.
//
// A name is only a way to reach a file. add() follows symbolic links to the
// final target and decides there:
//   - a folder is refused;
//   - a regular file its owner made read-only (no write permission for the
//     owner) is refused, for root as for anyone, as is one this user may
//     not write; a folder this user may not write into refuses the
//     temporary (root may write into any folder that permissions guard);
//   - a regular file, or a name that does not exist yet (also the missing
//     target of a dangling link, which is then made where the link points),
//     is a regular output: its contents go to a temporary file in the
//     target's own folder (unnamed while it is written where the file
//     system allows it and the process can name it at commit, by linking
//     the descriptor itself, as root may, or through /proc, so that a
//     killed run leaves nothing behind; else a short hidden name that
//     always fits the file-name limit), and at commit the temporary takes
//     the target's place; a link itself is never replaced;
//   - a replaced file keeps its owner, group, mode (the setuid and setgid
//     bits too) and extended attributes: the temporary gets them when it is
//     added, so that one that cannot be kept (a group this user is not in,
//     another user's file) refuses the output before the run, and again
//     after its last write, which clears some of them;
//   - a pipe, FIFO, device or terminal, and any name that reaches a
//     descriptor through /proc (/dev/stdout, /dev/fd/N), is a direct output:
//     it cannot be replaced, so its contents are kept in an unnamed temporary
//     file and written to it at commit, never truncating it. A descriptor of
//     this process is written where it stands (after what a shell's `>` or
//     `>>` left); any other file is opened for appending.
// Two outputs that are the same file (the same device and inode, or the same
// final name in the same folder for a file that does not exist yet) are
// refused, whatever names reach them.
//
// commit() keeps this order, so that any failure leaves no regular output
// behind and no existing file changed:
//   1. every output complete: buffers written, the replaced files' owner,
//      mode and attributes set, regular temporaries synced;
//   2. direct outputs written from their complete contents (a FIFO is opened
//      without blocking and retried for a bounded wait; nobody reading, a
//      reader that closes early (EPIPE, never SIGPIPE) or a full device is a
//      failure, and the regular temporaries are then removed);
//   3. the regular temporaries put in place, each only where its name still
//      reaches what add() decided on (the same links, the same file, or
//      still nothing): a new file takes a name only while it is free; an
//      existing one is swapped with the temporary after a look that the
//      name still holds that file and not a link or folder put in its
//      place, and swapped back if what came out was not it. Anything else
//      at the name fails the commit ("it changed during the run"), and a
//      failure on a later output swaps the earlier ones back.
// What a direct output has received cannot be taken back: a failure in step
// 3, or on a second direct output, leaves the first one written.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "output/reached_name.h"
#include "output/temporary_file.h"

namespace veludra {

// Two outputs that are the same file: a command line that makes no sense,
// refused before anything runs. what() names the two options.
struct OutputClash : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One output of the set. Writes are buffered; nothing reaches the target
// before OutputFiles::commit.
class OutputFile {
public:
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends to the contents. Throws HostError ("cannot write "NAME": REASON")
    // when the temporary cannot take them (a full file system, say).
    void write(std::span<const std::byte> bytes);
    void write(std::string_view text) { write(std::as_bytes(std::span(text))); }

    // The name as it was given, for messages.
    const std::filesystem::path& name() const { return name_; }

    // A journal's: makes sure the file system has room for this many bytes
    // more than are written, without growing the file (fallocate with
    // FALLOC_FL_KEEP_SIZE; a file system that cannot is taken at its word).
    // Throws HostError when it has not.
    void reserve(std::size_t bytes);
    // A journal's: from now on a failure or a crash keeps it, under its
    // journal name, instead of removing it with the set.
    void keep_journal() {
        if (!journal_name_.empty()) temporary_.keep();
    }
    // Where a journal is written until the commit (empty for other outputs).
    const std::filesystem::path& journal_name() const { return journal_name_; }

private:
    friend class OutputFiles;
    friend int write_new_file(const std::filesystem::path& path, std::span<const std::byte> contents);
    struct NewFile {};

    OutputFile(std::filesystem::path name, std::string option);
    OutputFile(std::filesystem::path name, NewFile);
    void flush();
    // Buffers written; a regular output's metadata set again and synced.
    void finish_contents();
    // Where the name still reaches what was decided, the temporary takes it.
    void place();
    void discard() noexcept;

    std::filesystem::path name_;  // as given
    std::string option_;          // "--trace", for messages
    ReachedName reached_;         // as decided when added
    Temporary temporary_;         // what the contents go to until the commit
    int descriptor_ = -1;         // direct: a copy of our own descriptor it names
    std::vector<std::byte> buffer_;
    std::filesystem::path journal_name_;  // a journal's temporary, named and written through
};

// What a journal's name adds to its target's.
inline constexpr std::string_view journal_suffix = ".journal";

class OutputFiles {
public:
    // How long a FIFO nobody reads is waited for at commit.
    static constexpr std::chrono::milliseconds default_reader_wait{5000};

    explicit OutputFiles(std::chrono::milliseconds reader_wait = default_reader_wait);
    // Removes every temporary unless committed; existing files stay as they were.
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Decides what the name reaches (see above) and opens its temporary, so
    // that an output that cannot be written is refused before the run.
    // option names the output in messages ("--screenshot"). Throws HostError
    // ("cannot write "NAME": REASON") or OutputClash. The reference stays
    // valid as long as the set.
    OutputFile& add(const std::filesystem::path& name, std::string option = {});

    // The same for a name that nobody gave (a mark's numbered picture):
    // the name must be free, so that nothing there (a file, a folder, a
    // link, dangling or not) is followed or replaced, and it is taken at
    // commit only while still free. Throws HostError ("cannot write
    // "NAME": it is there already...") or OutputClash.
    OutputFile& add_new(const std::filesystem::path& name, std::string option = {});

    // The same for a journal: a regular output whose temporary is named
    // NAME.journal beside the target (NAME being the target's own name) and
    // written through, every write at once, so that a run killed at any
    // moment leaves what was written there; at commit it takes the
    // target's place as any temporary does. A journal name that already
    // exists (an earlier session's, not recovered) refuses the output. A
    // direct output (a pipe, a terminal) keeps its contents as any direct
    // output does, and has no journal.
    //
    // The journal is locked (flock) for as long as the set holds it, so
    // that a later session finds it named as the journal of a session
    // still running; anything else of its name (a folder, a link, a FIFO)
    // is named for what it is, never followed. A name too long to leave
    // room for ".journal" is refused as such. A write that fails is cut off
    // again, so that the journal holds only whole writes; and at the commit
    // the journal takes the target's name only while its own name still
    // holds this journal ("it changed during the run" otherwise: someone
    // removed it, and another session's may be there now).
    OutputFile& add_journal(const std::filesystem::path& name, std::string option = {});

    // A file the run reads, compared with the outputs added so far by the
    // same identity as two outputs are (a name that reaches nothing is no
    // file to lose). Throws OutputClash ("--keys-file and --trace name the
    // same file") for the first output it is.
    void refuse_input(const std::filesystem::path& name, std::string_view option) const;
    // The same for what the standard input reads (a shell's `< FILE`).
    void refuse_standard_input(std::string_view option) const;

    // Puts every output in place, in the order described above. Throws
    // HostError; whatever fails, every temporary is gone when it returns,
    // and the set cannot be committed again.
    void commit();

private:
    // Throws OutputClash when the file is one of the set already.
    void refuse_clash(const OutputFile& file) const;
    void refuse_identity(const FileIdentity& input, const std::filesystem::path& name,
                         std::string_view option) const;
    std::chrono::milliseconds reader_wait_;
    std::vector<std::unique_ptr<OutputFile>> files_;
    bool committed_ = false;
    bool failed_ = false;
};

// One output, written and committed.
void write_file_atomically(const std::filesystem::path& target, std::span<const std::byte> contents);

// A file that must not exist yet, written whole or not at all, as the
// pictures F12 saves: the name is taken as it is, never followed; the
// contents go to a temporary in its folder like a regular output's, synced,
// and the temporary then takes the name only if it is free, so that nothing
// is ever replaced, not even a file that appears meanwhile. Permissions
// 0644 less the umask. Returns 0, or the errno of the failure (EEXIST when
// the name is taken); a failure leaves nothing behind.
int write_new_file(const std::filesystem::path& path, std::span<const std::byte> contents);

}  // namespace veludra
