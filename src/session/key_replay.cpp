/*
 * Leaves a lesson by exception, moving past the entry first so it is not met twice.
 */
#include "session/key_replay.h"

#include "screen/host.h"
#include "session/keyboard.h"

namespace veludra {

void KeyReplay::leave_lesson_if_asked(VirtualClock& clock) {
    if (used_up() || !next_is(back_to_menu_entry)) return;
    ++next_;
    clock.key_polled();
    throw BackToMenu{};
}

}  // namespace veludra
