// The beep's samples: a plain square wave, the sound of the PC speaker.
#pragma once

#include <cstdint>
#include <vector>

namespace veludra {

struct Tone {
    int sample_rate = 44100;
    int frequency_hz = 800;
    int duration_ms = 250;
    std::int16_t amplitude = 6000;
};

// duration_ms worth of mono samples: +amplitude for the first half of each
// period, -amplitude for the second, starting high at sample 0. Sample i lies
// in half period floor(2 * i * frequency / sample_rate).
std::vector<std::int16_t> square_wave(const Tone& tone);

}  // namespace veludra
