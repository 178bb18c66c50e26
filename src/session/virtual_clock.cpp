/*
 * Lets ticks_per_day / 24 readings through between key polls and refuses the next, before it is
 * counted.
 */
#include "session/virtual_clock.h"

#include "screen/host.h"

namespace veludra {

void VirtualClock::count_reading() {
    if (readings_since_poll_ >= runaway_ticks) {
        throw HostError(
            "the program kept reading the clock for an hour of virtual time without "
            "reading a key; stopped");
    }
    ++readings_since_poll_;
}

}  // namespace veludra
