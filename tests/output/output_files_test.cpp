#include "output/output_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "output/key_journal.h"
#include "session/key_script.h"
#include "support/temp_folder.h"
#include "support/tiny_file_system.h"
#include "hosts/headless/trace_recorder.h"
#include "screen/host.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempFolder;

std::span<const std::byte> bytes_of(std::string_view text) { return std::as_bytes(std::span(text)); }

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void make_file(const fs::path& path, std::string_view contents) { std::ofstream(path) << contents; }

// The message of the HostError that writing to target throws ("" if none).
std::string write_error(const fs::path& target) {
    try {
        write_file_atomically(target, bytes_of("contents"));
    } catch (const HostError& error) {
        return error.what();
    }
    return "";
}

// A mode as ls -l's octal, for test names: "0444".
std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode));
    return text;
}

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// The value of a file's extended attribute, or "(none)".
std::string attribute(const fs::path& file, const std::string& name) {
    std::string value(4096, '\0');
    const ssize_t size = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0) return "(none)";
    value.resize(std::size_t(size));
    return value;
}

// Runs body in a forked child (for what must not change this process: its
// user, its mounts) after setup, and returns what body returns; "skipped:
// WHY" when setup returns a reason not to go on, a note when the child dies.
std::string in_child(const std::function<std::string()>& setup, const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe for the child";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string report;
        try {
            report = setup();
            report = report.empty() ? body() : "skipped: " + report;
        } catch (const std::exception& error) {
            report = std::string("threw: ") + error.what();
        }
        for (std::size_t sent = 0; sent < report.size();) {
            const ssize_t written = ::write(ends[1], report.data() + sent, report.size() - sent);
            if (written <= 0) ::_exit(1);
            sent += std::size_t(written);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string report;
    char chunk[4096];
    for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;) report.append(chunk, std::size_t(got));
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "the child did not finish: " + report;
    }
    return report;
}

// The user that rules for everyone but root are tried as: this one, or
// nobody when the tests run as root.
constexpr uid_t nobody = 65534;

// Runs body as that user: here, or as nobody in a child.
std::string as_test_user(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    return in_child(
        [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                return std::string("cannot become nobody: ") + std::strerror(errno);
            }
            return std::string();
        },
        body);
}

class OutputFilesTest : public ::testing::Test {
protected:
    // Makes file the test user's (as_test_user), and the folder one that
    // user can reach.
    void give_to_test_user(const fs::path& file) {
        if (::geteuid() != 0) return;
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
        ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    }

    TempFolder folder;
};

// --- one regular file -------------------------------------------------------

TEST_F(OutputFilesTest, WritesTheWholeContentsAndNothingElse) {
    const std::string contents = std::string("line one\nline two\n") + std::string(300000, 'x');
    write_file_atomically(folder / "out.txt", bytes_of(contents));
    EXPECT_EQ(read_file(folder / "out.txt"), contents);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

// --- a journal ----------------------------------------------------------------

TEST_F(OutputFilesTest, AJournalIsWrittenThroughUnderItsNameAndPlacedAtTheCommit) {
    OutputFiles outputs;
    OutputFile& journal = outputs.add_journal(folder / "class.keys", "--record");
    EXPECT_EQ(journal.journal_name(), folder / "class.keys.journal");
    journal.write("# header\n");
    journal.reserve(4096);
    journal.write("enter@1.50\n");
    // Every write is in the file at once, as a killed run leaves it.
    EXPECT_EQ(read_file(folder / "class.keys.journal"), "# header\nenter@1.50\n");
    EXPECT_EQ(fs::file_size(folder / "class.keys.journal"), 20u) << "the room reserved does not grow the file";
    EXPECT_FALSE(fs::exists(folder / "class.keys"));
    outputs.commit();
    EXPECT_EQ(read_file(folder / "class.keys"), "# header\nenter@1.50\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"class.keys"});
}

TEST_F(OutputFilesTest, AJournalReplacesAnExistingRecordAtTheCommitOnly) {
    write_file_atomically(folder / "class.keys", bytes_of(std::string("old\n")));
    OutputFiles outputs;
    outputs.add_journal(folder / "class.keys").write("new\n");
    EXPECT_EQ(read_file(folder / "class.keys"), "old\n");
    outputs.commit();
    EXPECT_EQ(read_file(folder / "class.keys"), "new\n");
}

TEST_F(OutputFilesTest, AJournalLeftByAnEarlierSessionIsNeverOverwritten) {
    write_file_atomically(folder / "class.keys.journal", bytes_of(std::string("earlier\n")));
    OutputFiles outputs;
    try {
        outputs.add_journal(folder / "class.keys", "--record");
        FAIL() << "the journal in the way was not refused";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("class.keys.journal"), std::string::npos) << error.what();
    }
    EXPECT_EQ(read_file(folder / "class.keys.journal"), "earlier\n");
}

TEST_F(OutputFilesTest, AJournalWithKeysIsKeptWhenTheSetIsDroppedAndAnEmptyOneIsNot) {
    {
        OutputFiles outputs;
        outputs.add_journal(folder / "empty.keys").write("# header\n");
    }
    EXPECT_FALSE(fs::exists(folder / "empty.keys.journal"));
    {
        OutputFiles outputs;
        OutputFile& journal = outputs.add_journal(folder / "kept.keys");
        journal.write("# header\nx@0.00\n");
        journal.keep_journal();
    }
    EXPECT_EQ(read_file(folder / "kept.keys.journal"), "# header\nx@0.00\n");
    EXPECT_FALSE(fs::exists(folder / "kept.keys"));
}

TEST_F(OutputFilesTest, ManySmallWritesArriveInOrder) {
    std::string expected;
    {
        OutputFiles outputs;
        OutputFile& file = outputs.add(folder / "out.txt");
        for (int i = 0; i < 50000; ++i) {
            const std::string piece = std::to_string(i) + ",";
            file.write(piece);
            expected += piece;
        }
        outputs.commit();
    }
    EXPECT_EQ(read_file(folder / "out.txt"), expected);
}

TEST_F(OutputFilesTest, ReplacesAnExistingFileWholeAndKeepsItsPermissions) {
    make_file(folder / "out.txt", "an older and much longer text than the new one");
    fs::permissions(folder / "out.txt", fs::perms::owner_read | fs::perms::owner_write);
    write_file_atomically(folder / "out.txt", bytes_of("new"));
    EXPECT_EQ(read_file(folder / "out.txt"), "new");
    EXPECT_EQ(fs::status(folder / "out.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(OutputFilesTest, NothingIsSeenUntilCommitted) {
    make_file(folder / "old.txt", "old");
    OutputFiles outputs;
    outputs.add(folder / "out.txt").write(std::string_view("abc"));
    outputs.add(folder / "old.txt").write(std::string_view("new"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(read_file(folder / "old.txt"), "old");
    outputs.commit();
    EXPECT_EQ(read_file(folder / "out.txt"), "abc");
    EXPECT_EQ(read_file(folder / "old.txt"), "new");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"old.txt", "out.txt"}));
}

TEST_F(OutputFilesTest, NotCommittedLeavesNothing) {
    make_file(folder / "old.txt", "old");
    {
        OutputFiles outputs;
        outputs.add(folder / "out.txt").write(std::string(200000, 'x'));
        outputs.add(folder / "old.txt").write(std::string_view("new"));
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(read_file(folder / "old.txt"), "old");
}

// Without /proc (a chroot, say) the temporary is still unnamed where the
// process may link a descriptor itself (root may): a run killed while
// writing leaves nothing, and the commit still puts the files in place.
// Hiding /proc takes a mount namespace of its own, which root may make.
TEST_F(OutputFilesTest, WithoutProcTheTemporaryIsStillUnnamed) {
    const int probe = ::open(folder.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
    ::close(probe);
    make_file(folder / "old.txt", "old");
    const std::string report = in_child(
        [] {
            if (::unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + std::strerror(errno);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("veludra-test", "/proc", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0555") != 0) {
                return std::string("cannot hide /proc: ") + std::strerror(errno);
            }
            return std::string();
        },
        [&] {
            std::string problems;
            if (fs::exists("/proc/self")) problems += "/proc is still there; ";
            OutputFiles outputs;
            outputs.add(folder / "new.txt").write(std::string(100000, 'n'));
            outputs.add(folder / "old.txt").write(std::string(100000, 'o'));
            if (folder.entries() != std::vector<std::string>{"old.txt"}) problems += "a temporary has a name; ";
            outputs.commit();
            if (read_file(folder / "new.txt") != std::string(100000, 'n')) problems += "new.txt not written; ";
            if (read_file(folder / "old.txt") != std::string(100000, 'o')) problems += "old.txt not replaced; ";
            if (folder.entries() != std::vector<std::string>{"new.txt", "old.txt"}) problems += "a temporary is left; ";
            if (write_new_file(folder / "picture.png", bytes_of("picture")) != 0) problems += "no new file; ";
            return problems;
        });
    if (report.starts_with("skipped: ")) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(read_file(folder / "picture.png"), "picture");
}

// A name of 250 bytes is legal (the limit is 255): the temporary must not
// lengthen it past the limit.
TEST_F(OutputFilesTest, LongestLegalNamesAreWritten) {
    for (const std::size_t length : {250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".png";
        write_file_atomically(folder / name, bytes_of("long"));
        EXPECT_EQ(read_file(folder / name), "long") << length;
        write_file_atomically(folder / name, bytes_of("again"));
        EXPECT_EQ(read_file(folder / name), "again") << length;
    }
    EXPECT_EQ(folder.entries().size(), 2u);
}

// --- names that cannot be written --------------------------------------------

TEST_F(OutputFilesTest, NamesThatCannotBeWrittenAreRefusedWhenAdded) {
    make_file(folder / "plain", "not a folder");
    fs::create_directory(folder / "shot.png");
    fs::create_symlink("shot.png", folder / "to-folder");
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    struct Case {
        fs::path target;
        std::string reason;
    };
    const Case cases[] = {
        {folder / "no-such-folder" / "out.png", "No such file or directory"},
        {folder / "plain" / "out.png", "Not a directory"},
        {folder / "shot.png", "Is a directory"},
        {folder / "to-folder", "Is a directory"},
        {folder / "loop-a", "Too many levels of symbolic links"},
        {"", "No such file or directory"},
    };
    for (const Case& refused : cases) {
        OutputFiles outputs;
        try {
            outputs.add(refused.target);
            ADD_FAILURE() << refused.target << " was accepted";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write " + quoted(refused.target) + ": " + refused.reason);
        }
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"loop-a", "loop-b", "plain", "shot.png", "to-folder"}));
    EXPECT_TRUE(fs::is_empty(folder / "shot.png"));
}

TEST_F(OutputFilesTest, ControlCharactersInANameAreSpeltOut) {
    const fs::path target = folder / "no\x1b[2Jwhere" / "out.png";
    EXPECT_EQ(write_error(target),
              "cannot write \"" + folder.path().string() + "/no\\x1b[2Jwhere/out.png\": No such file or directory");
}

// A folder without write permission refuses whoever may not write there.
// Root may write into any folder that permissions alone guard (on some
// systems "/" and /boot are 0555, and root writes there), so the refusal is
// tried as a user, and root's write is seen to succeed.
TEST_F(OutputFilesTest, FolderWithoutWritePermissionFails) {
    fs::create_directory(folder / "locked");
    give_to_test_user(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path target = folder / "locked" / "out.png";
    EXPECT_EQ(as_test_user([&] { return write_error(target); }),
              "cannot write " + quoted(target) + ": Permission denied");
    if (::geteuid() == 0) {
        EXPECT_EQ(write_error(target), "");
        EXPECT_EQ(read_file(target), "contents");
        fs::remove(target);
    }
    fs::permissions(folder / "locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

// A file its owner made read-only is refused as it is to its owner, root
// too, whoever owns it.
TEST_F(OutputFilesTest, ReadOnlyFileIsNotReplaced) {
    struct Case {
        mode_t mode;
        bool the_test_users;  // owned by the user the refusal is also tried as
    };
    const Case cases[] = {{0444, false}, {0400, false}, {0500, false}, {0444, true}, {0400, true}};
    for (const Case& kept : cases) {
        const fs::path file = folder / ("kept-" + octal(kept.mode) + (kept.the_test_users ? "-user" : ""));
        SCOPED_TRACE(file.filename());
        make_file(file, "kept");
        if (kept.the_test_users) give_to_test_user(file);
        ASSERT_EQ(::chmod(file.c_str(), kept.mode), 0);
        const std::string refusal = "cannot write " + quoted(file) + ": Permission denied";
        EXPECT_EQ(write_error(file), refusal);
        if (kept.the_test_users) {
            EXPECT_EQ(as_test_user([&] { return write_error(file); }), refusal);
        }
        EXPECT_EQ(read_file(file), "kept");
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, kept.mode);
    }
    EXPECT_EQ(folder.entries().size(), std::size(cases));
}

// A replaced file is still its owner's, in its group, with its mode (the
// setuid and setgid bits too) and its extended attributes, whoever replaces
// it: this user, or the test user replacing a file of its own (for whom the
// kernel drops the setuid bit on every write).
TEST_F(OutputFilesTest, ReplacedFileKeepsItsOwnerGroupModeAndAttributes) {
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? nobody : ::geteuid();
    const gid_t users_group = root ? nobody : ::getegid();
    give_to_test_user(folder.path());
    struct Case {
        std::string name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool by_test_user;
    };
    const Case cases[] = {
        {"plain", ::geteuid(), ::getegid(), 0640, false},
        {"setgid", ::geteuid(), ::getegid(), 02664, false},
        {"setuid", ::geteuid(), ::getegid(), 04750, false},
        {"users", user, users_group, 0664, false},
        {"users-setgid", user, users_group, 02770, false},
        {"users-own-group", user, ::getegid(), 0600, false},
        {"by-user-setuid", user, users_group, 04750, true},
        {"by-user-setgid", user, users_group, 02640, true},
    };
    for (const Case& replaced : cases) {
        SCOPED_TRACE(replaced.name);
        const fs::path file = folder / replaced.name;
        make_file(file, "an older and longer text");
        ASSERT_EQ(::chown(file.c_str(), replaced.owner, replaced.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), replaced.mode), 0);
        // Names only root may set are tried where root replaces the file;
        // a name the file system does not take is left out.
        std::map<std::string, std::string> kept;
        for (const std::string name : {"user.veludra", "trusted.veludra", "security.veludra"}) {
            if (!name.starts_with("user.") && (!root || replaced.by_test_user)) continue;
            const std::string value = name + " of " + replaced.name;
            if (::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0) kept[name] = value;
        }
        const auto replace = [&] {
            // Large enough to be written to the temporary before the commit.
            write_file_atomically(file, bytes_of(std::string(100000, 'n')));
            return std::string();
        };
        EXPECT_EQ(replaced.by_test_user ? as_test_user(replace) : replace(), "");
        EXPECT_EQ(read_file(file), std::string(100000, 'n'));
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, replaced.owner);
        EXPECT_EQ(status.st_gid, replaced.group);
        EXPECT_EQ(status.st_mode & 07777, replaced.mode);
        for (const auto& [name, value] : kept) EXPECT_EQ(attribute(file, name), value) << name;
    }
    EXPECT_EQ(folder.entries().size(), std::size(cases));
}

// A file capability is an attribute like any other, but the kernel drops it
// whenever the file is written: it must be set after the last write.
TEST_F(OutputFilesTest, ReplacedFileKeepsItsCapability) {
    // struct vfs_cap_data, revision 2: CAP_NET_BIND_SERVICE permitted.
    const unsigned char capability[20] = {0x00, 0x00, 0x00, 0x02, 0x00, 0x04};
    const std::string value(reinterpret_cast<const char*>(capability), sizeof capability);
    const fs::path file = folder / "tool";
    make_file(file, "old");
    if (::setxattr(file.c_str(), "security.capability", value.data(), value.size(), 0) != 0) {
        GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
    }
    OutputFiles outputs;
    OutputFile& output = outputs.add(file);
    output.write(std::string(200000, 'a'));
    output.write(std::string_view("b"));
    outputs.commit();
    EXPECT_EQ(read_file(file), std::string(200000, 'a') + "b");
    EXPECT_EQ(attribute(file, "security.capability"), value);
}

// A file whose owner or group the writer cannot give the replacement is not
// replaced: the run is refused before it starts. Only root can make such a
// file for a user.
TEST_F(OutputFilesTest, FileWhoseOwnerCannotBeKeptIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a user a file of another group";
    give_to_test_user(folder.path());
    struct Case {
        std::string name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {
        {"root-group", nobody, 0, 0664},
        {"roots-own", 0, 0, 0666},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.name);
        const fs::path file = folder / refused.name;
        make_file(file, "kept");
        ASSERT_EQ(::chown(file.c_str(), refused.owner, refused.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), refused.mode), 0);
        EXPECT_EQ(as_test_user([&] {
                      OutputFiles outputs;
                      try {
                          outputs.add(file);
                      } catch (const HostError& error) {
                          return std::string(error.what());
                      }
                      return std::string("accepted");
                  }),
                  "cannot write " + quoted(file) + ": cannot keep its owner and group: Operation not permitted");
        EXPECT_EQ(read_file(file), "kept");
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, refused.owner);
        EXPECT_EQ(status.st_gid, refused.group);
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"root-group", "roots-own"}));
}

// Root may write into any folder that permissions guard, but not into the
// kernel's own /sys.
TEST(OutputFilesSystemFolder, FolderNobodyMayWriteFails) {
    if (!fs::is_directory("/sys")) GTEST_SKIP() << "no /sys on this system";
    const std::string message = write_error("/sys/veludra-test.png");
    EXPECT_TRUE(message.starts_with("cannot write \"/sys/veludra-test.png\": ")) << message;
    EXPECT_FALSE(fs::exists("/sys/veludra-test.png"));
}

// --- links --------------------------------------------------------------------

TEST_F(OutputFilesTest, LinkKeepsItsPlaceAndTheFileItNamesIsWritten) {
    make_file(folder / "real.txt", "old");
    fs::create_symlink("real.txt", folder / "link.txt");
    write_file_atomically(folder / "link.txt", bytes_of("new"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(read_file(folder / "real.txt"), "new");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

// A dangling link, through a chain of links and a folder of its own, makes
// the file at its end and stays a link.
TEST_F(OutputFilesTest, DanglingLinkMakesTheFileItNames) {
    fs::create_directory(folder / "shots");
    fs::create_symlink("shots/newfile.png", folder / "dl.png");
    fs::create_symlink(folder / "dl.png", folder / "dl2.png");
    write_file_atomically(folder / "dl2.png", bytes_of("made"));
    EXPECT_TRUE(fs::is_symlink(folder / "dl.png"));
    EXPECT_TRUE(fs::is_symlink(folder / "dl2.png"));
    EXPECT_EQ(read_file(folder / "shots" / "newfile.png"), "made");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"dl.png", "dl2.png", "shots"}));
}

TEST_F(OutputFilesTest, DanglingLinkIntoAMissingFolderIsRefused) {
    fs::create_symlink("gone/newfile.png", folder / "dl.png");
    EXPECT_EQ(write_error(folder / "dl.png"), "cannot write " + quoted(folder / "dl.png") + ": No such file or directory");
    EXPECT_TRUE(fs::is_symlink(folder / "dl.png"));
}

// Every way two names can reach one file: links to an existing file, a hard
// link, a dangling link to the other's new name, two spellings of one name,
// one device, one descriptor.
TEST_F(OutputFilesTest, TwoNamesForOneFileAreRefused) {
    make_file(folder / "x.png", "old");
    fs::create_symlink("x.png", folder / "lnk.png");
    fs::create_hard_link(folder / "x.png", folder / "hard.png");
    fs::create_symlink("new.png", folder / "dangling.png");
    fs::create_directory(folder / "sub");
    struct Case {
        fs::path first;
        fs::path second;
    };
    const Case cases[] = {
        {folder / "x.png", folder / "lnk.png"},
        {folder / "lnk.png", folder / "x.png"},
        {folder / "x.png", folder / "hard.png"},
        {folder / "new.png", folder / "dangling.png"},
        {folder / "dangling.png", folder / "sub" / ".." / "new.png"},
        {folder / "new.png", folder / "sub" / ".." / "new.png"},
        {"/dev/null", "/dev/null"},
        {"/dev/stdout", "/proc/self/fd/1"},
    };
    for (const Case& same : cases) {
        OutputFiles outputs;
        outputs.add(same.first, "--screenshot").write(std::string_view("shot"));
        try {
            outputs.add(same.second, "--trace");
            ADD_FAILURE() << same.first << " and " << same.second << " were both accepted";
        } catch (const OutputClash& clash) {
            EXPECT_EQ(std::string(clash.what()), "--screenshot and --trace name the same file");
        }
    }
    EXPECT_EQ(read_file(folder / "x.png"), "old");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"dangling.png", "hard.png", "lnk.png", "sub", "x.png"}));
}

TEST_F(OutputFilesTest, TwoFilesThatOnlyLookAlikeAreBothWritten) {
    fs::create_directory(folder / "a");
    OutputFiles outputs;
    outputs.add(folder / "shot.png").write(std::string_view("1"));
    outputs.add(folder / "a" / "shot.png").write(std::string_view("2"));
    outputs.commit();
    EXPECT_EQ(read_file(folder / "shot.png"), "1");
    EXPECT_EQ(read_file(folder / "a" / "shot.png"), "2");
}

// A file the run reads is compared with the outputs by the same identity:
// the output that reaches it by any name is named, the first one added; a
// file that only looks alike, or an input that does not exist, is no clash.
TEST_F(OutputFilesTest, InputThatIsAnOutputIsRefused) {
    make_file(folder / "keys.txt", "down\n");
    fs::create_symlink("keys.txt", folder / "lnk.gif");
    fs::create_hard_link(folder / "keys.txt", folder / "hard.txt");
    fs::create_directory(folder / "a");
    make_file(folder / "a" / "keys.txt", "down\n");
    struct Case {
        fs::path input;
        fs::path output;
    };
    const Case same[] = {
        {folder / "keys.txt", folder / "keys.txt"},
        {folder / "keys.txt", folder / "a" / ".." / "keys.txt"},
        {folder / "keys.txt", folder / "lnk.gif"},
        {folder / "lnk.gif", folder / "hard.txt"},
    };
    for (const Case& c : same) {
        OutputFiles outputs;
        outputs.add(folder / "shot.png", "--screenshot");
        outputs.add(c.output, "--trace");
        outputs.add(folder / "other.gif", "--gif");
        try {
            outputs.refuse_input(c.input, "--keys-file");
            ADD_FAILURE() << c.input << " was read and written as " << c.output;
        } catch (const OutputClash& clash) {
            EXPECT_EQ(std::string(clash.what()), "--keys-file and --trace name the same file");
        }
    }
    OutputFiles outputs;
    outputs.add(folder / "a" / "keys.txt", "--trace");
    outputs.add(folder / "new.txt", "--gif");
    EXPECT_NO_THROW(outputs.refuse_input(folder / "keys.txt", "--keys-file"));
    EXPECT_NO_THROW(outputs.refuse_input(folder / "new.txt", "--keys-file"));
    EXPECT_EQ(read_file(folder / "keys.txt"), "down\n");
}

// --- special files --------------------------------------------------------------

TEST_F(OutputFilesTest, PipeIsWrittenLastAndStaysAPipe) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    bool shot_was_in_place = true;
    std::thread reader([&] {
        std::ifstream from(pipe, std::ios::binary);
        received.push_back(char(from.get()));
        // More is still to come (more than a pipe holds), so the writer has
        // not finished: the regular files are not renamed yet.
        shot_was_in_place = fs::exists(folder / "shot.png");
        received.append(std::istreambuf_iterator<char>(from), {});
    });
    const std::string contents(300000, 'p');
    {
        OutputFiles outputs;
        outputs.add(folder / "shot.png").write(std::string_view("shot"));
        outputs.add(pipe).write(contents);
        outputs.commit();
    }
    reader.join();
    EXPECT_EQ(received, contents);
    EXPECT_FALSE(shot_was_in_place);
    EXPECT_EQ(read_file(folder / "shot.png"), "shot");
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// A pipe nobody reads must fail after a bounded wait, never block for ever,
// and before any regular output is put in place.
TEST_F(OutputFilesTest, PipeNobodyReadsFailsAfterABoundedWaitAndLeavesNothing) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    make_file(folder / "old.png", "old");
    OutputFiles outputs(100ms);
    outputs.add(folder / "old.png").write(std::string_view("new"));
    outputs.add(folder / "shot.png").write(std::string_view("shot"));
    outputs.add(pipe).write(std::string_view("trace"));
    try {
        outputs.commit();
        ADD_FAILURE() << "the commit succeeded with nobody reading";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), "nobody reads " + quoted(pipe));
    }
    EXPECT_EQ(read_file(folder / "old.png"), "old");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"old.png", "pipe"}));
}

// A reader that closes early is a "Broken pipe" error, never a SIGPIPE that
// would kill the process without a word.
TEST_F(OutputFilesTest, ReaderThatClosesEarlyIsABrokenPipeNotASignal) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY);
        char first[16];
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t got = ::read(fd, first, sizeof first);
            ::close(fd);
        }
    });
    OutputFiles outputs;
    outputs.add(folder / "shot.png").write(std::string_view("shot"));
    outputs.add(pipe).write(std::string(1 << 20, 't'));
    try {
        outputs.commit();
        ADD_FAILURE() << "the commit succeeded though the reader had gone";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write " + quoted(pipe) + ": Broken pipe");
    }
    reader.join();
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"pipe"});
}

// A failing device leaves no regular output behind: the other outputs are
// not placed and an existing file keeps its contents.
TEST_F(OutputFilesTest, FullDeviceLeavesNoRegularOutputAndChangesNoFile) {
    if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    make_file(folder / "old.png", "old");
    OutputFiles outputs;
    outputs.add(folder / "ok.png").write(std::string_view("ok"));
    outputs.add(folder / "old.png").write(std::string_view("new"));
    outputs.add("/dev/full").write(std::string_view("trace"));
    try {
        outputs.commit();
        ADD_FAILURE() << "writing to /dev/full succeeded";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write \"/dev/full\": No space left on device");
    }
    EXPECT_EQ(read_file(folder / "old.png"), "old");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.png"});
}

// A name that reaches a descriptor through /proc names no path: what the
// kernel finds there is written, the pipe the descriptor holds.
TEST_F(OutputFilesTest, DescriptorNameWritesToTheDescriptorsPipe) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const fs::path name = "/proc/self/fd/" + std::to_string(ends[1]);
    write_file_atomically(name, bytes_of("down the pipe"));
    ::close(ends[1]);
    std::string received(64, '\0');
    const ssize_t got = ::read(ends[0], received.data(), received.size());
    ::close(ends[0]);
    EXPECT_EQ(received.substr(0, std::size_t(std::max<ssize_t>(got, 0))), "down the pipe");
}

// /dev/stdout redirected to a log (>>) is added to, never replaced.
TEST_F(OutputFilesTest, DescriptorOfAFileIsAppendedToNotReplaced) {
    make_file(folder / "log", "earlier lines\n");
    const int fd = ::open((folder / "log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    write_file_atomically("/dev/fd/" + std::to_string(fd), bytes_of("the trace\n"));
    ::close(fd);
    EXPECT_EQ(read_file(folder / "log"), "earlier lines\nthe trace\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"log"});
}

TEST_F(OutputFilesTest, ClosedDescriptorIsRefusedAndNothingIsMade) {
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    EXPECT_EQ(write_error(name), "cannot write \"" + name + "\": No such file or directory");
}

// --- what changes while the program runs ------------------------------------------

// What a folder holds, name by name: a file's contents, a link's target, or
// that it is a folder, to see that a refused output changed nothing.
std::map<std::string, std::string> snapshot(const TempFolder& folder) {
    std::map<std::string, std::string> found;
    for (const std::string& name : folder.entries()) {
        const fs::path path = folder / name;
        if (fs::is_symlink(path)) {
            found[name] = "link to " + fs::read_symlink(path).string();
        } else if (fs::is_directory(path)) {
            found[name] = "folder";
        } else {
            found[name] = "file: " + read_file(path);
        }
    }
    return found;
}

// Whatever takes an output's name between add() and commit() (the name as
// given or a link on the way) is neither replaced nor written through: the
// commit fails, and the folder holds what it held after the change.
TEST_F(OutputFilesTest, NameThatChangesDuringTheRunIsNotReplaced) {
    struct Case {
        std::string what;
        std::function<void(const TempFolder&)> before;  // makes the names "out" is decided on
        std::function<void(const TempFolder&)> change;  // what happens during the run
    };
    const auto file = [](std::string_view contents) {
        return [contents](const TempFolder& place) { make_file(place / "out", contents); };
    };
    const auto nothing = [](const TempFolder&) {};
    const Case cases[] = {
        {"a link in place of the file", file("old"),
         [](const TempFolder& place) {
             make_file(place / "other", "other");
             fs::remove(place / "out");
             fs::create_symlink("other", place / "out");
         }},
        {"a folder exchanged with the file", file("old"),
         [](const TempFolder& place) {
             fs::create_directory(place / "folder");
             ASSERT_EQ(::renameat2(AT_FDCWD, (place / "folder").c_str(), AT_FDCWD, (place / "out").c_str(),
                                   RENAME_EXCHANGE),
                       0);
         }},
        {"another file in place of the file", file("old"),
         [](const TempFolder& place) {
             make_file(place / "other", "other");
             fs::rename(place / "other", place / "out");
         }},
        {"the file removed", file("old"), [](const TempFolder& place) { fs::remove(place / "out"); }},
        {"a file where there was none", nothing, file("appeared")},
        {"a link where there was none", nothing,
         [](const TempFolder& place) { fs::create_symlink("elsewhere", place / "out"); }},
        {"a folder where there was none", nothing,
         [](const TempFolder& place) { fs::create_directory(place / "out"); }},
        {"the link retargeted",
         [](const TempFolder& place) {
             make_file(place / "first", "first");
             make_file(place / "second", "second");
             fs::create_symlink("first", place / "out");
         },
         [](const TempFolder& place) {
             fs::remove(place / "out");
             fs::create_symlink("second", place / "out");
         }},
        {"the dangling link retargeted",
         [](const TempFolder& place) { fs::create_symlink("first", place / "out"); },
         [](const TempFolder& place) {
             fs::remove(place / "out");
             fs::create_symlink("second", place / "out");
         }},
    };
    for (const Case& changed : cases) {
        SCOPED_TRACE(changed.what);
        const TempFolder place;
        changed.before(place);
        OutputFiles outputs;
        outputs.add(place / "new").write(std::string_view("new"));
        outputs.add(place / "out").write(std::string_view("written"));
        changed.change(place);
        const auto after_the_change = snapshot(place);
        try {
            outputs.commit();
            ADD_FAILURE() << "committed";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write " + quoted(place / "out") + ": it changed during the run");
        }
        EXPECT_EQ(snapshot(place), after_the_change);
    }
}

// --- all or nothing across outputs -----------------------------------------------

// The second output's folder disappears before the commit: the first, which
// had already taken its target's place, is swapped back.
TEST_F(OutputFilesTest, FailedRenameSwapsTheEarlierOutputsBack) {
    make_file(folder / "old.png", "old");
    fs::create_directory(folder / "gone");
    OutputFiles outputs;
    outputs.add(folder / "old.png").write(std::string_view("new"));
    outputs.add(folder / "new.png").write(std::string_view("new"));
    outputs.add(folder / "gone" / "trace").write(std::string_view("trace"));
    fs::remove(folder / "gone");
    EXPECT_THROW(outputs.commit(), HostError);
    EXPECT_EQ(read_file(folder / "old.png"), "old");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.png"});
}

TEST_F(OutputFilesTest, FullFileSystemWhileStreamingLeavesNothing) {
    const testing::TinyFileSystem tiny(64);
    if (!tiny.mounted()) GTEST_SKIP() << tiny.why();
    make_file(tiny.folder() / "old.trace", "old");
    {
        OutputFiles outputs;
        outputs.add(folder / "shot.png").write(std::string_view("shot"));
        OutputFile& trace = outputs.add(tiny.folder() / "old.trace");
        try {
            for (int i = 0; i < 100000; ++i) trace.write(std::string_view("draw_line 1 2 3 4 5\n"));
            outputs.commit();
            ADD_FAILURE() << "2 MB fitted into 64 KiB";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot write " + quoted(tiny.folder() / "old.trace") + ": No space left on device");
        }
    }
    EXPECT_EQ(read_file(tiny.folder() / "old.trace"), "old");
    EXPECT_EQ(tiny.folder().entries(), std::vector<std::string>{"old.trace"});
    EXPECT_TRUE(folder.entries().empty());
}

// A journal must find out before the session that the disk has no room
// for what follows its header.
TEST_F(OutputFilesTest, AJournalWithoutRoomBeyondItsHeaderIsRefusedAtOnce) {
    const testing::TinyFileSystem tiny(64);
    if (!tiny.mounted()) GTEST_SKIP() << tiny.why();
    make_file(tiny.folder() / "filler", std::string(60 * 1024, 'f'));  // the header takes the last page
    OutputFiles outputs;
    OutputFile& journal = outputs.add_journal(tiny.folder() / "class.keys");
    journal.write("# header\n");
    try {
        journal.reserve(4096);
        ADD_FAILURE() << "4 KiB more fitted into what was left of 64 KiB";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write " + quoted(tiny.folder() / "class.keys") + ": No space left on device");
    }
}

// A disk that fills in the middle of a session stops the record between
// two lines: the keys so far are placed whole, every line complete, and
// read back as they were read; none is cut into a shorter key.
TEST_F(OutputFilesTest, AJournalOnADiskThatFillsKeepsItsWholeLines) {
    const testing::TinyFileSystem tiny(32);
    if (!tiny.mounted()) GTEST_SKIP() << tiny.why();
    OutputFiles outputs;
    OutputFile& file = outputs.add_journal(tiny.folder() / "class.keys", "--record");
    KeyJournal journal(file, {});
    // Filled after the start: only the room the journal reserved is left.
    {
        std::ofstream filler(tiny.folder() / "filler", std::ios::binary);
        const std::string page(4096, 'f');
        for (int i = 0; i < 16 && filler; ++i) filler << page << std::flush;
    }
    // Lines of 11 bytes, which no page holds a whole number of.
    const std::string enter = "\r";
    std::vector<std::string> journalled;
    try {
        for (int i = 0; i < 100000; ++i) {
            journal.key_read(enter, 0.25);
            journalled.push_back(enter);
        }
        FAIL() << "a 32 KiB file system took 100,000 keys";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write " + quoted(tiny.folder() / "class.keys") + ": No space left on device");
    }
    outputs.commit();
    const std::string text = read_file(tiny.folder() / "class.keys");
    EXPECT_TRUE(text.ends_with("enter@0.25\n")) << text.substr(text.size() - std::min<std::size_t>(text.size(), 40));
    const KeyRecord record = parse_key_file_record(text);
    EXPECT_EQ(record.keys, journalled);
    EXPECT_TRUE(record.notes.empty());
}

// A session's F12 beyond a record's hundred marks still saves its picture
// in the window, but the journal writes no more marks than a replay takes,
// counting as the replay does: a mark taken away by a step back makes room.
TEST_F(OutputFilesTest, AJournalWritesNoMoreMarksThanARecordHolds) {
    OutputFiles outputs;
    OutputFile& file = outputs.add_journal(folder / "class.keys", "--record");
    KeyJournal journal(file, {});
    journal.key_read("\r", 1);
    for (int i = 0; i < 99; ++i) journal.marked();
    journal.key_read("x", 1);
    journal.marked();
    journal.stepped_back();  // the mark after x goes with it
    for (int i = 0; i < 5; ++i) journal.marked();
    outputs.commit();
    const KeyRecord record = parse_key_file_record(read_file(folder / "class.keys"));
    EXPECT_EQ(record.keys, std::vector<std::string>{"\r"});
    EXPECT_EQ(record.marks, std::vector<std::size_t>(max_record_marks, 1));
}

// A journal taken away while its session runs (someone removed it, and a
// later session made a journal of the same name) is not placed as this
// session's record, and that other journal is neither moved nor removed.
TEST_F(OutputFilesTest, AJournalReplacedWhileItsSessionRunsIsNotTaken) {
    OutputFiles outputs;
    OutputFile& journal = outputs.add_journal(folder / "class.keys", "--record");
    journal.write("# ours\nenter@1.00\n");
    journal.keep_journal();
    fs::remove(folder / "class.keys.journal");
    make_file(folder / "class.keys.journal", "# another session's\nx@2.00\n");
    EXPECT_THROW(outputs.commit(), HostError);
    EXPECT_FALSE(fs::exists(folder / "class.keys"));
    EXPECT_EQ(read_file(folder / "class.keys.journal"), "# another session's\nx@2.00\n");
}

// --- a new file, never replacing --------------------------------------------------

// Small contents wait in the buffer, large ones go straight to the file.
TEST_F(OutputFilesTest, NewFileIsWrittenWholeUnderItsNameAlone) {
    const mode_t umask_now = ::umask(0);
    ::umask(umask_now);
    for (const std::size_t size : {0u, 10u, 300000u}) {
        const std::string name = "new-" + std::to_string(size) + ".png";
        std::string contents(size, 'p');
        for (std::size_t i = 0; i < size; ++i) contents[i] = char('a' + i % 26);
        EXPECT_EQ(write_new_file(folder / name, bytes_of(contents)), 0) << size;
        EXPECT_EQ(read_file(folder / name), contents) << size;
        struct stat status {};
        ASSERT_EQ(::stat((folder / name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0644u & ~umask_now) << size;
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"new-0.png", "new-10.png", "new-300000.png"}));
}

TEST_F(OutputFilesTest, NewFileNeverReplacesWhatTheNameReaches) {
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> make;  // makes the name
    };
    const Case cases[] = {
        {"a file written before", [](const fs::path& name) { ASSERT_EQ(write_new_file(name, bytes_of("old")), 0); }},
        {"an empty file", [](const fs::path& name) { make_file(name, ""); }},
        {"a link to a file",
         [](const fs::path& name) {
             make_file(name.parent_path() / "real.png", "old");
             fs::create_symlink("real.png", name);
         }},
        {"a dangling link", [](const fs::path& name) { fs::create_symlink("missing.png", name); }},
        {"a folder", [](const fs::path& name) { fs::create_directory(name); }},
    };
    for (const Case& taken : cases) {
        const TempFolder place;
        const fs::path name = place / "picture.png";
        taken.make(name);
        const auto before = snapshot(place);
        EXPECT_EQ(write_new_file(name, bytes_of("new")), EEXIST) << taken.what;
        EXPECT_EQ(snapshot(place), before) << taken.what;
    }
}

TEST_F(OutputFilesTest, NewFileThatCannotBeWrittenLeavesNothing) {
    make_file(folder / "plain", "not a folder");
    struct Case {
        fs::path target;
        int error;
    };
    const Case cases[] = {
        {folder / "no-such-folder" / "new.png", ENOENT},
        {folder / "plain" / "new.png", ENOTDIR},
    };
    for (const Case& refused : cases) {
        EXPECT_EQ(write_new_file(refused.target, bytes_of("new")), refused.error) << refused.target;
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"plain"});
    EXPECT_EQ(read_file(folder / "plain"), "not a folder");
}

TEST_F(OutputFilesTest, NewFileOnAFullFileSystemLeavesNothing) {
    const testing::TinyFileSystem tiny(64);
    if (!tiny.mounted()) GTEST_SKIP() << tiny.why();
    EXPECT_EQ(write_new_file(tiny.folder() / "new.png", bytes_of(std::string(300000, 'p'))), ENOSPC);
    EXPECT_TRUE(tiny.folder().entries().empty());
}

TEST(OutputFilesSystemFolder, NewFileInAFolderNobodyMayWriteFails) {
    if (!fs::is_directory("/sys")) GTEST_SKIP() << "no /sys on this system";
    EXPECT_NE(write_new_file("/sys/veludra-test.png", bytes_of("new")), 0);
    EXPECT_FALSE(fs::exists("/sys/veludra-test.png"));
}

// --- the trace sink ------------------------------------------------------------------

TEST_F(OutputFilesTest, TraceFileEndsEveryLineWithANewline) {
    OutputFiles outputs;
    TraceFileSink sink(outputs.add(folder / "t"));
    sink.write("clear_screen");
    sink.write("set_color 14");
    sink.write("");
    outputs.commit();
    EXPECT_EQ(read_file(folder / "t"), "clear_screen\nset_color 14\n\n");
}

}  // namespace
}  // namespace veludra
