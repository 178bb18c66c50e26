/*
 * Fills a tone's samples by working out each one's half period from its index alone.
 */
#include "hosts/interactive/square_wave.h"

namespace veludra {

std::vector<std::int16_t> square_wave(const Tone& tone) {
    const std::int64_t count = std::int64_t{tone.sample_rate} * tone.duration_ms / 1000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count > 0 ? count : 0));
    for (std::int64_t i = 0; i < count; ++i) {
        // At 44100 and 800 Hz, sample 27 gives 0, high, and 28 gives 1, low.
        const std::int64_t half_period = 2 * i * tone.frequency_hz / tone.sample_rate;
        samples[static_cast<std::size_t>(i)] =
            half_period % 2 == 0 ? tone.amplitude : static_cast<std::int16_t>(-tone.amplitude);
    }
    return samples;
}

}  // namespace veludra
