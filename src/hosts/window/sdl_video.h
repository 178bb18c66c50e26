// SDL's start for the window: its video subsystem, refused when it finds no
// real display, and standard error kept quiet while the libraries under it
// look for a display or a sound device.
#pragma once

#include <string>

namespace veludra {

// Throws the HostError that says no window could be opened, and why.
[[noreturn]] void no_display(const std::string& reason);

// Keeps standard error quiet while it lives. The libraries under SDL print
// their own complaints when a machine has no display or no sound device
// (ALSA's above all); the program says what matters itself, or nothing when
// the only loss is sound.
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

// SDL's video subsystem for the life of the window. SDL falls back to its
// offscreen or dummy driver when it finds no display; the program would then
// run unseen, so that counts as no display unless SDL_VIDEODRIVER asked for it.
class SdlVideo {
public:
    SdlVideo();
    ~SdlVideo();
    // After the display was lost SDL's clean-up would talk to a dead
    // connection; the process ends right after, so leave it be.
    void abandon() { abandoned_ = true; }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

private:
    bool abandoned_ = false;
};

}  // namespace veludra
