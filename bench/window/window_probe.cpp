// Measures the window as a pupil meets it: how long from starting veludra
// until its window shows the menu (the headless run's screenshot, pixel for
// pixel), how much of one core it takes while it waits at the menu and at a
// lesson's key prompt, and how much memory it holds.
//
//   window_probe VELUDRA MENU.PNG [RUNS] [WAIT_SECONDS]
//
// Runs on the display in DISPLAY (the bench script starts a private Xvfb).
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

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "window_probe: %s\n", message.c_str());
    std::exit(1);
}

std::vector<std::uint32_t> read_png_rgb(const char* path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) fail(std::string("cannot read ") + path);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) fail("cannot decode the PNG");
    width = int(image.width);
    height = int(image.height);
    std::vector<std::uint32_t> rgb(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = std::uint32_t(bytes[3 * i]) << 16 | std::uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    }
    return rgb;
}

pid_t start(const char* veludra) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(veludra, veludra, "--scale", "1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

std::optional<Window> window_of(Display* display, pid_t pid) {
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
            const bool same = items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
            XFree(data);
            XWindowAttributes attributes;
            if (same && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
    }
    if (children) XFree(children);
    return found;
}

bool shows(Display* display, Window window, const std::vector<std::uint32_t>& expected, int width, int height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width != width ||
        attributes.height != height) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool same = true;
    for (int y = 0; y < height && same; ++y) {
        for (int x = 0; x < width && same; ++x) {
            same = (XGetPixel(image, x, y) & 0xFFFFFF) == expected[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        }
    }
    XDestroyImage(image);
    return same;
}

// CPU time of all the process's threads, in nanoseconds.
std::int64_t cpu_ns(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::int64_t total = 0;
    if (DIR* folder = ::opendir(tasks.c_str())) {
        while (dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            std::int64_t on_cpu = 0;
            if (stat >> on_cpu) total += on_cpu;
        }
        ::closedir(folder);
    }
    return total;
}

std::string status_field(pid_t pid, const std::string& field) {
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

double cpu_share_over(pid_t pid, std::chrono::seconds span) {
    const std::int64_t before = cpu_ns(pid);
    const auto from = Clock::now();
    std::this_thread::sleep_for(span);
    const std::int64_t after = cpu_ns(pid);
    const double wall_ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count());
    return 100.0 * double(after - before) / wall_ns;
}

// Keys typed through xdotool, as the window's tests type them.
void type(const char* keys) {
    if (std::system((std::string("xdotool key ") + keys).c_str()) != 0) fail("xdotool failed");
}

void ask_to_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

int finish(pid_t pid) {
    for (auto deadline = Clock::now() + 10s; Clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: window_probe VELUDRA MENU.PNG [RUNS] [WAIT_SECONDS]");
    const char* veludra = argv[1];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::chrono::seconds wait_span{argc > 4 ? std::max(1, std::atoi(argv[4])) : 10};
    int width = 0, height = 0;
    const std::vector<std::uint32_t> menu = read_png_rgb(argv[2], width, height);

    Display* display = XOpenDisplay(nullptr);
    if (!display) fail("cannot open the display in DISPLAY");
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    std::vector<double> startup_ms;
    for (int run = 0; run < runs; ++run) {
        const auto started = Clock::now();
        const pid_t pid = start(veludra);
        std::optional<Window> window;
        const auto deadline = started + 20s;
        bool visible = false;
        while (!visible && Clock::now() < deadline) {
            if (!window) window = window_of(display, pid);
            visible = window && shows(display, *window, menu, width, height);
            if (!visible) std::this_thread::sleep_for(500us);
        }
        if (!visible) fail("the menu never showed");
        startup_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        const bool last = run == runs - 1;
        if (!last) {
            ask_to_close(display, *window);
            if (finish(pid) != 0) fail("closing the window did not end veludra with status 0");
            continue;
        }

        XSetInputFocus(display, *window, RevertToParent, CurrentTime);
        const double menu_cpu = cpu_share_over(pid, wait_span);
        const std::string rss = status_field(pid, "VmRSS");
        const std::string peak = status_field(pid, "VmHWM");
        const std::string threads = status_field(pid, "Threads");
        // The second item's first screen waits at the key prompt, whose
        // marker blinks.
        type("Down Return");
        std::this_thread::sleep_for(500ms);
        const double prompt_cpu = cpu_share_over(pid, wait_span);
        const std::string prompt_rss = status_field(pid, "VmRSS");
        ask_to_close(display, *window);
        const int status = finish(pid);

        std::sort(startup_ms.begin(), startup_ms.end());
        std::printf("start to visible menu: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n",
                    startup_ms[startup_ms.size() / 2], startup_ms.front(), startup_ms.back(), runs);
        std::printf("CPU waiting at the menu: %.3f %% of one core over %lld s\n", menu_cpu,
                    static_cast<long long>(wait_span.count()));
        std::printf("CPU waiting at a key prompt: %.3f %% of one core over %lld s\n", prompt_cpu,
                    static_cast<long long>(wait_span.count()));
        std::printf("resident at the menu: %s (peak %s), threads %s; at the prompt: %s\n", rss.c_str(),
                    peak.c_str(), threads.c_str(), prompt_rss.c_str());
        std::printf("exit status after closing the window: %d\n", status);
    }
    XCloseDisplay(display);
    return 0;
}
