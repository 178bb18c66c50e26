// From SDL's keyboard events to key strings as read_key returns them. A key
// that types a character reaches the program through SDL's text input (so
// the pupil's keyboard layout decides what "-" or "è" is); the keys without a
// character come from the key-down event, as a PC keyboard reports them:
// the character 0 and the key's scan code, or a control character.
#pragma once

#include <SDL_keyboard.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veludra {

// The key string for a key press that types no character: cursor, function
// and editing keys as the character 0 and their PC scan code, Enter as 13,
// Esc 27, Backspace 8, Tab 9. The keypad's digits and point count as their
// cursor and editing keys while Num Lock is off. nullopt for keys that type a
// character (text input brings those) and for keys that the program never
// sees on a PC (Shift, Ctrl, Alt, Caps Lock...).
std::optional<std::string> key_without_text(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers);

// One key string per character of a text-input event, in code page 437; a
// character that code page 437 lacks arrives as "?".
std::vector<std::string> keys_from_text(std::string_view utf8);

// F11 and Alt+Enter switch between the window and the full screen; these
// presses belong to the window and never reach the program.
bool is_fullscreen_toggle(SDL_Keycode key, Uint16 modifiers);

}  // namespace veludra
