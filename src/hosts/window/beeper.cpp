#include "hosts/window/beeper.h"

#include <cstddef>

#include "hosts/interactive/square_wave.h"
#include "hosts/window/sdl_video.h"

namespace veludra {
namespace {

// Silence after each beep, so that the device plays the whole tone out
// before it is closed again.
constexpr int beep_tail_ms = 100;

}  // namespace

void Beeper::beep() {
    if (device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0) return;
    if (!open()) return;
    SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(samples_[0])));
    SDL_PauseAudioDevice(device_, 0);
}

void Beeper::idle() {
    if (device_ != 0 && SDL_GetQueuedAudioSize(device_) == 0) close();
}

bool Beeper::open() {
    if (device_ != 0) return true;
    if (unavailable_) return false;
    const QuietStandardError quiet;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        unavailable_ = true;
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = Tone{}.sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    // No changes allowed: SDL converts to whatever the device plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        // No sound device: let go of the audio drivers (and their threads)
        // and stay silent from now on.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unavailable_ = true;
        return false;
    }
    if (samples_.empty()) {
        samples_ = square_wave(Tone{});
        samples_.resize(samples_.size() + std::size_t(Tone{}.sample_rate) * beep_tail_ms / 1000, 0);
    }
    return true;
}

void Beeper::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace veludra
