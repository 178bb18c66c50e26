// What the window's end-to-end tests need around the program: a private X
// server (Xvfb on a display number that it picks itself), child processes
// with a chosen environment, and a small X client that finds the program's
// window, reads its pixels and closes it as a window manager would.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace veludra::testing {

using namespace std::chrono_literals;

// Generous: a loaded machine may take its time, and a passing test never
// waits this long.
inline constexpr std::chrono::seconds patience{20};

// The full path of a program on PATH, or nullopt.
inline std::optional<std::filesystem::path> find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Calls done every few milliseconds until it says yes or the patience runs out.
inline bool poll_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = patience) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
}

// A child process, killed at the end of the test if it is still running.
class Child {
public:
    // environment: variables to set (a value) or to remove (nullopt).
    // Standard output and error go to the files given (an empty path for
    // error: closed), input is /dev/null.
    Child(std::vector<std::string> arguments,
          const std::map<std::string, std::optional<std::string>>& environment,
          const std::filesystem::path& out, const std::filesystem::path& err,
          const std::filesystem::path& folder = std::filesystem::current_path()) {
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            const std::string name = variable.substr(0, variable.find('='));
            if (environment.find(name) == environment.end()) variables.push_back(variable);
        }
        for (const auto& [name, value] : environment) {
            if (value) variables.push_back(name + "=" + *value);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err_fd = err.empty() ? -1 : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out_fd < 0 || (err_fd < 0 && !err.empty()) || ::chdir(folder.c_str()) != 0) ::_exit(126);
            ::dup2(in, 0);
            ::dup2(out_fd, 1);
            if (err_fd >= 0) {
                ::dup2(err_fd, 2);
            } else {
                ::close(2);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Child() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            int ignored = 0;
            ::waitpid(pid_, &ignored, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // The exit status once the child has ended, -1 if a signal ended it;
    // nullopt while it runs.
    std::optional<int> status() {
        if (!status_) {
            int wait_status = 0;
            if (::waitpid(pid_, &wait_status, WNOHANG) == pid_) {
                status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
            }
        }
        return status_;
    }

    // The exit status, waiting for it as long as the patience lasts.
    std::optional<int> wait(std::chrono::milliseconds timeout = patience) {
        poll_until([&] { return status().has_value(); }, timeout);
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Xvfb with one 24-bit screen. It chooses a free display number itself
// (-displayfd) and tells it through a pipe, so tests running side by side
// never collide.
class Xvfb {
public:
    Xvfb(const std::filesystem::path& program, int width, int height) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            ::execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                    screen.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fds[0], POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char buffer[32];
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            stop();
            throw std::runtime_error("Xvfb did not start");
        }
        name_ = ":" + number.substr(0, number.find('\n'));
    }
    ~Xvfb() { stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display_name() const { return name_; }

    // Ends the server as a crash would, for tests of a lost display.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int ignored = 0;
        ::waitpid(pid_, &ignored, 0);
        pid_ = -1;
    }

private:
    // Asks the server to end, and ends it as a crash would when it has not
    // within a few seconds: a loaded machine once kept a server shutting
    // down for ten minutes, and the test with it.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int ignored = 0;
        const bool ended = poll_until([&] { return ::waitpid(pid_, &ignored, WNOHANG) == pid_; }, 5s);
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &ignored, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string name_;
};

// An image as 0xRRGGBB pixels, row after row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// How many pixels differ (all of them when the sizes differ).
inline std::size_t pixels_differing(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return std::max(a.pixels.size(), b.pixels.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
    return count;
}

// A client of the test's X server.
class XClient {
public:
    explicit XClient(const std::string& display_name) {
        display_ = XOpenDisplay(display_name.c_str());
        if (display_ == nullptr) throw std::runtime_error("cannot connect to " + display_name);
        // The program's window may vanish between two requests; that is no
        // error of the test's.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        root_ = DefaultRootWindow(display_);
    }
    ~XClient() { XCloseDisplay(display_); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* display() const { return display_; }
    Window root() const { return root_; }

    // The viewable top-level window whose _NET_WM_PID is pid, if any: a
    // child of the root, or of a window manager's frame around it.
    std::optional<Window> window_of(pid_t pid) { return window_of(pid, root_, 2); }

    // The window's title (_NET_WM_NAME, UTF-8), "" if it has none.
    std::string title(Window window) {
        const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr) {
            if (format == 8) title.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return title;
    }

    // The window's icon (_NET_WM_ICON): its first image as 0xAARRGGBB.
    std::optional<std::pair<int, std::vector<std::uint32_t>>> icon(Window window) {
        const Atom name = XInternAtom(display_, "_NET_WM_ICON", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::optional<std::pair<int, std::vector<std::uint32_t>>> icon;
        if (XGetWindowProperty(display_, window, name, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) != Success ||
            data == nullptr) {
            return icon;
        }
        // Format 32 properties come as longs, whatever their size.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        if (format == 32 && items >= 2 && values[0] == values[1] && items >= 2 + values[0] * values[1]) {
            std::vector<std::uint32_t> pixels;
            for (unsigned long i = 0; i < values[0] * values[1]; ++i) pixels.push_back(std::uint32_t(values[2 + i]));
            icon.emplace(int(values[0]), std::move(pixels));
        }
        XFree(data);
        return icon;
    }

    // The window's size and its place on the root window.
    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };
    std::optional<Geometry> geometry(Window window) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
        Window child = 0;
        int x = 0;
        int y = 0;
        XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child);
        return Geometry{x, y, attributes.width, attributes.height};
    }

    // The smallest size the window asks a window manager for (WM_NORMAL_HINTS).
    std::optional<std::pair<int, int>> minimum_size(Window window) {
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0 || (hints.flags & PMinSize) == 0) {
            return std::nullopt;
        }
        return std::pair{hints.min_width, hints.min_height};
    }

    // What another program could do to the window behind the program's back.
    void destroy(Window window) {
        XDestroyWindow(display_, window);
        XSync(display_, False);
    }

    // Whether a window manager frames a window mapped now: probe windows of
    // the test's own, each mapped, given half a second and destroyed again,
    // until one is framed. A window manager announces itself before it has
    // finished starting, and openbox never manages a window that was mapped
    // in between: it stays unmapped for good.
    bool window_manager_frames_windows() {
        return poll_until([&] {
            const Window probe = XCreateSimpleWindow(display_, root_, 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(display_, probe);
            XSync(display_, False);
            const bool framed = poll_until(
                [&] {
                    Window root_return = 0;
                    Window parent = 0;
                    Window* children = nullptr;
                    unsigned int count = 0;
                    if (XQueryTree(display_, probe, &root_return, &parent, &children, &count) == 0) return false;
                    if (children != nullptr) XFree(children);
                    XWindowAttributes attributes;
                    return parent != root_ && XGetWindowAttributes(display_, probe, &attributes) != 0 &&
                           attributes.map_state == IsViewable;
                },
                std::chrono::milliseconds(500));
            XDestroyWindow(display_, probe);
            XSync(display_, False);
            return framed;
        });
    }

    // Whether a window manager has announced itself on the root window.
    bool window_manager_running() {
        const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(display_, root_, check, 0, 1, False, XA_WINDOW, &type, &format,
                                              &items, &after, &data) == Success &&
                           data != nullptr && items == 1;
        if (data != nullptr) XFree(data);
        return found;
    }

    std::optional<Image> capture(Window window) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
        XImage* image = XGetImage(display_, window, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) return std::nullopt;
        Image captured{attributes.width, attributes.height, {}};
        captured.pixels.reserve(std::size_t(attributes.width) * std::size_t(attributes.height));
        for (int y = 0; y < attributes.height; ++y) {
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                captured.pixels.push_back(std::uint32_t(pixel & image->red_mask) |
                                          std::uint32_t(pixel & image->green_mask) |
                                          std::uint32_t(pixel & image->blue_mask));
            }
        }
        XDestroyImage(image);
        return captured;
    }

    void focus(Window window) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // Moves and resizes the window as a window manager would (an X server
    // reads only what lies on the screen, so a test keeps windows inside it).
    void place(Window window, int x, int y, int width, int height) {
        XMoveResizeWindow(display_, window, x, y, unsigned(width), unsigned(height));
        XSync(display_, False);
    }

    // What a window manager sends when the pupil clicks the window's close
    // button: WM_PROTOCOLS with WM_DELETE_WINDOW. The window stays; the
    // program decides what to do. (xdotool's windowkill would instead cut
    // the program's connection, which tests something else.)
    void ask_to_close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XSync(display_, False);
    }

    // Listens to what clients ask of the window manager, which there is none
    // of here: requests to change _NET_WM_STATE arrive at the root window.
    void watch_window_manager_requests() {
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }

    // The _NET_WM_STATE requests that have arrived for window: +1 to add the
    // full-screen state, -1 to remove it (0 to toggle), in order.
    std::vector<int> fullscreen_requests(Window window) {
        const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
        const Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != ClientMessage || event.xclient.window != window ||
                event.xclient.message_type != state) {
                continue;
            }
            const long action = event.xclient.data.l[0];
            if (Atom(event.xclient.data.l[1]) == fullscreen || Atom(event.xclient.data.l[2]) == fullscreen) {
                requests_.push_back(action == 1 ? 1 : action == 0 ? -1 : 0);
            }
        }
        return requests_;
    }

private:
    std::optional<Window> window_of(pid_t pid, Window parent_window, int depth) {
        const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
        Window root_return = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::optional<Window> found;
        if (XQueryTree(display_, parent_window, &root_return, &parent, &children, &count) == 0) return found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &data) == Success &&
                data != nullptr) {
                const bool same = items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
                XFree(data);
                XWindowAttributes attributes;
                if (same && XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
            } else if (depth > 1) {
                found = window_of(pid, children[i], depth - 1);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    std::vector<int> requests_;
};

}  // namespace veludra::testing
