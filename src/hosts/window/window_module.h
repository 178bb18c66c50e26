// The window as the program sees it: a module of its own, veludra-window.so,
// that holds the window host and everything SDL brings with it (its sound,
// Wayland, X, the display drivers), opened only when a window is wanted. A
// headless run never opens it, so it loads and initialises none of those
// libraries. This header is the whole boundary and names no platform type.
#pragma once

#include <functional>

#include "hosts/interactive/window_options.h"
#include "screen/host.h"

namespace veludra {

// The module's file name. It is looked for in one place only: the folder of
// the running executable as the kernel names it in /proc/self/exe (the file
// itself, whichever link in bin/ started it), in the build as in an install.
// No environment variable, search path or argument chooses which code a
// window runs. The folder and the file must belong to root or to the
// program's owner and be writable by no one else, and the module must be
// a regular file (window_module.cpp).
inline constexpr const char* window_module_name = "veludra-window.so";

// Opens the window's module and runs program in its window, as run_in_window
// (window_host.h) does; returns the program's exit status. Throws
// HostError("the window's module "PATH" cannot be loaded: REASON") when the
// module is missing, is not a module of this build, cannot be linked (a
// library under SDL missing), or could have been put there by another user, and whatever the window itself throws. The
// module stays loaded until the process ends: SDL leaves threads and exit
// handlers behind that must not outlive its code.
int run_in_window_module(const WindowOptions& options, const std::function<int(Host&)>& program);

}  // namespace veludra

// The module's one entry point, looked up by this unmangled name. Its name
// carries the program's version (VELUDRA_WINDOW_ENTRY, set by the build, as
// veludra_window_0_1_0), so a module of another release is refused by name
// rather than handed types it lays out otherwise: the two sides share C++
// types, exceptions included, and are built together. It runs
// run_in_window(*options, *program).
extern "C" int VELUDRA_WINDOW_ENTRY(const veludra::WindowOptions* options,
                                    const std::function<int(veludra::Host&)>* program);
