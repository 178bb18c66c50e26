/*
 * Copies the staging file into its destination in chunks and turns a failed open, read, write or
 * close into an exception. When no descriptor is handed in, the destination is opened first, with
 * retries while a FIFO has no reader. SIGPIPE is blocked only after that, for the copy and the
 * close.
 */
#include "output/direct_delivery.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <thread>
#include <vector>

#include "output/file_calls.h"
#include "output/quoting.h"

namespace veludra {
namespace {

constexpr std::size_t chunk_bytes = 64 * 1024;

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
        // A SIGPIPE already pending here predates the writes made under this guard, so the
        // destructor must leave it alone.
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeHeld() {
        if (!was_pending_) {
            // With a zero timeout the call only polls: once no SIGPIPE is pending it fails and the
            // loop ends.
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

}  // namespace

void deliver(int staging, int descriptor, const ReachedName& reached, const std::filesystem::path& name,
             std::chrono::milliseconds reader_wait) {
    // Without O_NONBLOCK, opening a FIFO nobody reads would wait for ever.
    const auto give_up = std::chrono::steady_clock::now() + reader_wait;
    int out = descriptor;
    while (out < 0) {
        out = ::open(reached.target.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (out >= 0) {
            // O_NONBLOCK was wanted for the open only; cleared, a full pipe makes the writes wait
            // instead of failing with EAGAIN.
            const int flags = ::fcntl(out, F_GETFL);
            if (flags >= 0) ::fcntl(out, F_SETFL, flags & ~O_NONBLOCK);
            break;
        }
        if (errno == EINTR) continue;
        if (errno != ENXIO || !reached.is_fifo) fail_output(name, errno);
        // The deadline is tested after a failed attempt, so even a zero wait tries the open once.
        if (std::chrono::steady_clock::now() >= give_up) throw HostError("nobody reads " + in_quotes(name.string()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    SigpipeHeld held;
    std::vector<std::byte> chunk(chunk_bytes);
    bool written = ::lseek(staging, 0, SEEK_SET) == 0;
    while (written) {
        const ssize_t got = ::read(staging, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            written = got == 0;
            break;
        }
        written = write_all(out, std::span(chunk).first(static_cast<std::size_t>(got)));
    }
    // The close may overwrite errno, so the copy's error is saved first and takes precedence.
    const int error = errno;
    const bool closed = ::close(out) == 0;
    if (!written) fail_output(name, error);
    if (!closed) fail_output(name, errno);
}

}  // namespace veludra
