// The beep from SDL audio. The audio device is opened when a beep comes and
// closed once the tone has played out, so a program that waits holds no
// audio thread. Without a sound device a beep is silence, and no error.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace veludra {

class Beeper {
public:
    Beeper() = default;
    ~Beeper() { close(); }
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    // A beep that comes while the last one still sounds is dropped, so that
    // a key held down never leaves a queue of beeps behind it.
    void beep();
    // Closes a device whose beep has played out.
    void idle();
    // Whether a device is open: its beep may not have played out yet.
    bool sounding() const { return device_ != 0; }

private:
    bool open();
    void close();

    SDL_AudioDeviceID device_ = 0;
    bool unavailable_ = false;
    std::vector<std::int16_t> samples_;
};

}  // namespace veludra
