#include "output/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace veludra {
namespace {

std::array<bool, 3> closed_at_start{};

}  // namespace

void open_closed_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        closed_at_start[std::size_t(fd)] = true;
        // The lowest free number is this one, since those below it are open.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

bool standard_descriptor_was_closed(int fd) { return fd >= 0 && fd <= 2 && closed_at_start[std::size_t(fd)]; }

}  // namespace veludra
