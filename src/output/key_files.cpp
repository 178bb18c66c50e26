/*
 * Turns a key file or the standard input into a KeyRecord, feeding the parser chunk by chunk so
 * that the text is never held whole here. The plain reader takes only the keys of that record.
 * Failures to open or read, and input the parser finds too large, leave as HostError through one
 * lambda.
 */
#include "output/key_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/quoting.h"
#include "screen/host.h"

namespace veludra {

KeyList read_key_file(const std::filesystem::path& name, std::chrono::milliseconds writer_wait) {
    return read_key_file_record(name, writer_wait).keys;
}

KeyRecord read_key_file_record(const std::filesystem::path& name, std::chrono::milliseconds writer_wait) {
    const bool standard_input = name == "-";
    const std::string where = standard_input ? std::string("the standard input") : in_quotes(name.string());
    const auto fail = [&](const std::string& reason) -> KeyRecord {
        throw HostError("cannot read " + where + ": " + reason);
    };
    // Opened without blocking, so that a FIFO with nobody writing to it is
    // waited for a bounded time, not for ever.
    const int fd = standard_input ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::strerror(errno));
    // The standard input is not this function's to close; an opened file is closed on every way
    // out, exceptions included.
    struct Closer {
        int fd;
        bool owned;
        ~Closer() {
            if (owned) ::close(fd);
        }
    } closer{fd, !standard_input};
    if (!standard_input) {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
            pollfd fifo{fd, POLLIN, 0};
            int ready = 0;
            do {
                ready = ::poll(&fifo, 1, static_cast<int>(writer_wait.count()));
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) return fail("nobody writes to it");
        }
        // Back to blocking: while a writer has the FIFO open but has sent nothing more yet, a
        // non-blocking read would fail with EAGAIN instead of waiting.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    KeyFileParser parser;
    // Only a regular file's size is known ahead; that includes the standard input when a shell
    // redirects it from one.
    if (struct stat status {}; ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        parser.expect_bytes(std::size_t(status.st_size));
    }
    char chunk[65536];
    try {
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return fail(std::strerror(errno));
            if (got == 0) break;
            parser.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
        }
        return parser.finish();
    } catch (const KeyFileTooLarge& large) {
        return fail(large.what());
    }
}

}  // namespace veludra
