/*
 * Checks file writing against a real temporary folder, both through write_file_atomically and
 * through StagedFile, which splits the work into staging and commit. Most cases look at two
 * things: what the target holds afterwards, and the folder's full list of entries, which would
 * betray a leftover temporary file. Failures must arrive as a HostError whose message names the
 * target. Links and pipes are covered as targets that must survive the write as what they are.
 */
#include "hosts/headless/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "screen/host.h"
#include "temp_folder.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The span only views the characters, so the text must outlive the call that uses it.
std::span<const std::byte> bytes_of(std::string_view text) { return std::as_bytes(std::span(text)); }

// Reads to the end of the file, unformatted. A file that cannot be opened also reads as "", so
// expected contents here are never empty. On a pipe it blocks until a writer has opened and closed
// the other end.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The message of the HostError that writing to target throws ("" if none).
std::string write_error(const fs::path& target) {
    try {
        write_file_atomically(target, bytes_of("contents"));
    } catch (const HostError& error) {
        return error.what();
    }
    return "";
}

class AtomicFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees another's files.
    TempFolder folder;
};

TEST_F(AtomicFile, WritesTheWholeContentsAndNothingElse) {
    // 18 bytes of lines plus 100000 more, so a write cut short would show in the comparison.
    const std::string contents = std::string("line one\nline two\n") + std::string(100000, 'x');
    write_file_atomically(folder / "out.txt", bytes_of(contents));
    EXPECT_EQ(read_file(folder / "out.txt"), contents);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFile, ReplacesAnExistingFileWhole) {
    // The unnamed stream closes at the end of the statement, so the old text is on disk before the
    // replacement starts. Being longer than "new", it would leave a tail if the file were
    // overwritten in place.
    std::ofstream(folder / "out.txt") << "an older and much longer text than the new one";
    write_file_atomically(folder / "out.txt", bytes_of("new"));
    EXPECT_EQ(read_file(folder / "out.txt"), "new");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFile, StagedFileIsInvisibleUntilCommitted) {
    {
        // The inner block makes the destructor run before the last checks, which thus also show
        // that it leaves a committed file alone.
        StagedFile staged(folder / "out.txt", bytes_of("abc"));
        EXPECT_FALSE(fs::exists(folder / "out.txt"));
        // The temporary must share the target's folder: a rename is atomic only within one file
        // system.
        EXPECT_EQ(staged.temporary().parent_path(), folder.path());
        staged.commit();
    }
    EXPECT_EQ(read_file(folder / "out.txt"), "abc");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFile, StagedFileNotCommittedLeavesNothing) {
    { StagedFile staged(folder / "out.txt", bytes_of("abc")); }
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(AtomicFile, MissingFolderGivesAMessageWithPathAndReason) {
    const fs::path target = folder / "no-such-folder" / "out.png";
    const std::string message = write_error(target);
    EXPECT_EQ(message, "cannot write " + target.string() + ": No such file or directory");
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(AtomicFile, FolderThatIsAFileFails) {
    std::ofstream(folder / "plain") << "not a folder";
    const fs::path target = folder / "plain" / "out.png";
    EXPECT_EQ(write_error(target), "cannot write " + target.string() + ": Not a directory");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"plain"});
}

TEST_F(AtomicFile, TargetThatIsAFolderFailsAndLeavesNoTemporary) {
    fs::create_directory(folder / "shot.png");
    const std::string message = write_error(folder / "shot.png");
    EXPECT_TRUE(message.starts_with("cannot write " + (folder / "shot.png").string() + ": "))
        << message;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"shot.png"});
    // Guards against a temporary having been moved into the folder instead of being refused.
    EXPECT_TRUE(fs::is_empty(folder / "shot.png"));
}

TEST_F(AtomicFile, TargetThatIsAFolderFailsBeforeAnythingIsWritten) {
    // Refused when staged, not when renamed: a screenshot staged beside it is
    // then never put in place either.
    fs::create_directory(folder / "trace");
    EXPECT_THROW(StagedFile(folder / "trace", bytes_of("abc")), HostError);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"trace"});
}

TEST_F(AtomicFile, LinkKeepsItsPlaceAndTheFileItNamesIsWritten) {
    std::ofstream(folder / "real.txt") << "old";
    // The link's text is relative, so it resolves against the folder holding the link, not the
    // working directory.
    fs::create_symlink("real.txt", folder / "link.txt");
    write_file_atomically(folder / "link.txt", bytes_of("new"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(read_file(folder / "real.txt"), "new");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST_F(AtomicFile, PipeIsWrittenDirectlyAndStaysAPipe) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    // Opening a pipe for reading waits for a writer and the other way round, so the two ends need
    // separate threads. The string is looked at only after the join, when the reader is done with
    // it.
    std::thread reader([&] { received = read_file(pipe); });
    write_file_atomically(pipe, bytes_of("through the pipe"));
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"pipe"});
}

TEST_F(AtomicFile, FolderWithoutWritePermissionFails) {
    fs::create_directory(folder / "locked");
    // Read and execute still let the folder be listed and entered, but no file can be created in
    // it.
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((folder / "locked").c_str(), W_OK) == 0) {
        GTEST_SKIP() << "this user may write into any folder (root), so permissions cannot be tested";
    }
    const fs::path target = folder / "locked" / "out.png";
    EXPECT_EQ(write_error(target), "cannot write " + target.string() + ": Permission denied");
    fs::permissions(folder / "locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

// Root may write into any folder that permissions guard, but not into the
// kernel's own /sys.
TEST(AtomicFileSystemFolder, FolderNobodyMayWriteFails) {
    if (!fs::is_directory("/sys")) GTEST_SKIP() << "no /sys on this system";
    const fs::path target = "/sys/veludra-test.png";
    std::string message;
    try {
        write_file_atomically(target, bytes_of("contents"));
    } catch (const HostError& error) {
        message = error.what();
    }
    // Only the start of the message is compared, as the system's reason may differ between
    // machines.
    EXPECT_TRUE(message.starts_with("cannot write /sys/veludra-test.png: ")) << message;
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace veludra
