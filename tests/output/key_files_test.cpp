/*
 * Checks that reading keys from a file ends even when its source would not: a length limit stops
 * an endless line and a timeout a FIFO without a writer, both as a HostError, while a FIFO with a
 * writer yields its key names as key strings.
 */
#include "output/key_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "output/quoting.h"
#include "screen/host.h"
#include "support/temp_folder.h"

namespace veludra {
namespace {

// The length is passed because the first byte is zero: built from the pointer alone, the string
// would be empty.
const std::string down("\0P", 2);
const std::string enter = "\r";

TEST(ReadKeyFile, EndlessOrSilentSourcesEndWithAClearError) {
    try {
        read_key_file("/dev/zero");
        FAIL() << "/dev/zero has no line end";
    } catch (const HostError& error) {
        EXPECT_STREQ(error.what(), "cannot read \"/dev/zero\": line 1 is longer than 65536 bytes");
    }

    testing::TempFolder folder;
    const std::filesystem::path fifo = folder / "keys.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        read_key_file(fifo, std::chrono::milliseconds(20));
        FAIL() << "a FIFO that nobody writes to must not block for ever";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot read " + in_quotes(fifo.string()) + ": nobody writes to it");
    }
}

TEST(ReadKeyFile, AFifoWithAWriterGivesItsKeys) {
    testing::TempFolder folder;
    const std::filesystem::path fifo = folder / "keys.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // Opening a FIFO for writing blocks until a reader opens it, so this runs on its own
        // thread while the main one reads.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string_view text = "down\nenter\n";
        [[maybe_unused]] const ssize_t wrote = ::write(fd, text.data(), text.size());
        ::close(fd);
    });
    const KeyList keys = read_key_file(fifo, std::chrono::minutes(1));
    writer.join();
    EXPECT_EQ(keys, (std::vector<std::string>{down, enter}));
}

}  // namespace
}  // namespace veludra
