// From SDL's keyboard events to the keyboard's names (session/keyboard.h),
// and so to key strings as read_key returns them. A key that types a
// character reaches the program through SDL's text input (so the pupil's
// keyboard layout decides what "-" or "è" is); the keys without a character
// come from the key-down event.
#pragma once

#include <SDL_keyboard.h>

#include <optional>
#include <string>

#include "session/keyboard.h"

namespace veludra {

// The named key of a key press, or nullopt for keys that type a character
// (text input brings those) and keys a PC never reports on their own (Shift,
// Ctrl, Caps Lock...). The keypad's digits and point count as their cursor and
// editing keys while Num Lock is off.
std::optional<NamedKey> named_key(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers);

Modifiers modifiers_of(Uint16 modifiers);

// The key string for a key press that types no character (named_key, then
// key_string); nullopt for the rest.
std::optional<std::string> key_without_text(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers);

// Which of the host's own actions a key press is (HostAction::none for the
// keys that go to the program): the named keys as host_action has them, and
// the letters with Ctrl (Ctrl+P), which reach no lesson anyway.
HostAction host_action_of(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers);

}  // namespace veludra
