// Where a headless run's frames go: the screen each time the program waits
// with something new drawn, for an animation (--gif) or a test.
#pragma once

#include <cstdint>

#include "screen/surface.h"

namespace veludra {

// The time of a frame is counted in ticks of the 18.2 Hz clock from the
// start of the run, at the pace a window shows the lesson (see
// the headless host's shown_ticks).
class FrameSink {
public:
    virtual ~FrameSink() = default;

    // The screen as it stands from `tick` on; `changed` holds every pixel
    // drawn since the frame before (the whole screen for the first).
    virtual void frame(const Surface& surface, const PixelBox& changed, std::int64_t tick) = 0;

    // The run ended at `tick`; no frame follows. Not called when the run
    // fails.
    virtual void end(std::int64_t tick) = 0;
};

}  // namespace veludra
