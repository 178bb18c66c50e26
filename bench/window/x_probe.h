// What the window benchmarks share: reading a PNG, finding veludra's window
// on the X display, comparing its pixels with a headless screenshot, the CPU
// and memory of a process, typing keys and closing the window.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace probe {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Ends the probe with status 1. As it never returns, callers use what they have just checked
// without an else branch.
[[noreturn]] inline void fail(const std::string& message) {
    std::fprintf(stderr, "window_probe: %s\n", message.c_str());
    std::exit(1);
}

// Returns the pixels row by row from the top with no padding, so pixel (x, y) is at y * width + x,
// the order in which shows() reads them. A file that cannot be read or decoded ends the probe.
inline std::vector<std::uint32_t> read_png_rgb(const char* path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) fail(std::string("cannot read ") + path);
    // Has to be set before PNG_IMAGE_SIZE, which works out the buffer from it: three bytes a
    // pixel, whatever the file itself holds.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) fail("cannot decode the PNG");
    width = int(image.width);
    height = int(image.height);
    std::vector<std::uint32_t> rgb(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // Bytes 00, 00, AA become 0x0000AA, with the top byte left at zero.
        rgb[i] = std::uint32_t(bytes[3 * i]) << 16 | std::uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    }
    return rgb;
}

// The caller owns the child and has to reap it with finish(), which returns 127 if the program
// could not be executed.
inline pid_t start(const char* veludra) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(veludra, veludra, "--scale", "1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Looks once and does not wait: empty means that no direct child of the root is both viewable and
// marked with this pid. A window that a window manager has put inside a frame is not a direct
// child.
inline std::optional<Window> window_of(Display* display, pid_t pid) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success && data != nullptr) {
            // Xlib hands over 32-bit properties as an array of unsigned long, eight bytes each on
            // 64-bit Linux, hence the cast.
            const bool same = items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
            XFree(data);
            XWindowAttributes attributes;
            // A window exists before it is mapped, so a matching pid alone is not enough.
            if (same && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
    }
    if (children) XFree(children);
    return found;
}

// A rectangle of the screen that a comparison leaves out (the key prompt's
// blinking marker, say), in pixels, edges included.
struct Ignored {
    // The default has right below left, so it contains no pixel and shows() then compares the
    // whole window. {0, 0, 639, 31} covers 32 rows of 640.
    int left = 0, top = 0, right = -1, bottom = -1;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline bool shows(Display* display, Window window, const std::vector<std::uint32_t>& expected, int width,
                  int height, Ignored ignored = {}) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width != width ||
        attributes.height != height) {
        return false;
    }
    // The size was checked first because XGetImage raises an X error for a rectangle that reaches
    // outside the window.
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool same = true;
    for (int y = 0; y < height && same; ++y) {
        for (int x = 0; x < width && same; ++x) {
            // The mask drops the byte above the 24 colour bits, which is zero in the expected
            // pixels but need not be in the image.
            same = ignored.contains(x, y) ||
                   (XGetPixel(image, x, y) & 0xFFFFFF) == expected[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        }
    }
    XDestroyImage(image);
    return same;
}

// CPU time of all the process's threads, in nanoseconds.
inline std::int64_t cpu_ns(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::int64_t total = 0;
    // A process that has gone has no task folder, and the total is then 0.
    if (DIR* folder = ::opendir(tasks.c_str())) {
        while (dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            std::int64_t on_cpu = 0;
            // The first number in schedstat is the time spent on a CPU. A thread that ended since
            // the folder was read adds nothing.
            if (stat >> on_cpu) total += on_cpu;
        }
        ::closedir(folder);
    }
    return total;
}

// Gives the value as the kernel writes it, unit included: "VmRSS:", a tab and "12345 kB" give
// "12345 kB". A missing field or process gives "?".
inline std::string status_field(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            std::string value = line.substr(field.size() + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
    }
    return "?";
}

// Blocks for the span. 50 ms of CPU time over 10 s give 0.5, and several busy threads can pass
// 100.
inline double cpu_share_over(pid_t pid, std::chrono::seconds span) {
    const std::int64_t before = cpu_ns(pid);
    const auto from = Clock::now();
    std::this_thread::sleep_for(span);
    const std::int64_t after = cpu_ns(pid);
    const double wall_ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count());
    return 100.0 * double(after - before) / wall_ns;
}

// Keys typed through xdotool, as the window's tests type them.
inline void type(const char* keys) {
    // No window is named, so the key goes to whichever has the input focus, which the caller sets
    // beforehand.
    if (std::system((std::string("xdotool key ") + keys).c_str()) != 0) fail("xdotool failed");
}

inline void ask_to_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// Returns the exit status, or -1 if a signal ended the process or it outlived the 10 s and was
// killed. Either way it is reaped, so the pid must not be used afterwards.
inline int finish(pid_t pid) {
    for (auto deadline = Clock::now() + 10s; Clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child still runs, and the loop tries again 5 ms
        // later.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// How often the process's threads have gone to sleep and woken again: the
// sum of their context switches.
inline std::int64_t wakeups(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::int64_t total = 0;
    if (DIR* folder = ::opendir(tasks.c_str())) {
        while (dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream status(tasks + "/" + entry->d_name + "/status");
            for (std::string line; std::getline(status, line);) {
                // Both names are tested because the match is tied to the start of the line, where
                // "voluntary" does not match "nonvoluntary".
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                    total += std::stoll(line.substr(line.find(':') + 1));
                }
            }
        }
        ::closedir(folder);
    }
    return total;
}

// Wakeups a second and CPU share of one core (in %) over a span.
struct IdleCost {
    double wakeups_per_s = 0;
    double cpu_percent = 0;
};

// Both counters are sums over the threads alive at the reading, so the difference holds for a
// process whose threads stay the same over the span.
inline IdleCost cost_over(pid_t pid, std::chrono::seconds span) {
    const std::int64_t cpu_before = cpu_ns(pid);
    const std::int64_t wakeups_before = wakeups(pid);
    const auto from = Clock::now();
    std::this_thread::sleep_for(span);
    const std::int64_t cpu_after = cpu_ns(pid);
    const std::int64_t wakeups_after = wakeups(pid);
    // Divides by the time that really passed, as sleep_for may overrun: 182 switches in 10 s give
    // 18.2 a second.
    const double wall_s = std::chrono::duration<double>(Clock::now() - from).count();
    return {double(wakeups_after - wakeups_before) / wall_s, 100.0 * double(cpu_after - cpu_before) / (wall_s * 1e9)};
}

}  // namespace probe
