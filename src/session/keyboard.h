// The keyboard as every host sees it, platform-free: the keys without a
// character by name, the key strings a PC gives for them, and the few key
// presses that belong to the host and never reach the program. The window
// maps SDL's key codes to these names and the page maps KeyboardEvent.key;
// from the name on, both give the same answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"

namespace veludra {

// The keys that type no character, plus Pause, which only the hosts use.
enum class NamedKey {
    up, down, left, right, home, end, page_up, page_down, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    enter, esc, backspace, tab, pause,
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The key string read_key returns for the key: the character 0 and the PC
// scan code for cursor, editing and function keys, Enter as 13, Esc 27,
// Backspace 8, Tab 9. nullopt for Pause.
std::optional<std::string> key_string(NamedKey key);

// One key string per character typed, in code page 437; a character that code
// page 437 lacks arrives as "?".
std::vector<std::string> keys_from_text(std::string_view utf8);

// What the host does with a key press it keeps for itself.
enum class HostAction {
    none,          // not reserved: the key goes to the program
    fullscreen,    // F11, Alt+Enter: full screen and back
    save_screen,   // F12: the screen as a PNG
    pause,         // Pause, Ctrl+P: hold the clock until pressed again
    back_to_menu,  // Shift+Esc, Ctrl+Esc: leave the lesson at once
    step_back,     // Page Up, Ctrl+Z: back to the moment before the last key
    step_forward,  // Ctrl+Y: press again the key a step back took away
    copy_link,     // Ctrl+L: the page's address of this moment (the page only)
};

// Whether a press of a named key is one of the host's own. Plain Esc, the
// cursor keys, Page Down, letters, digits and '-' are never reserved: the
// lessons read them.
HostAction host_action(NamedKey key, Modifiers modifiers);

// The same for a key that types a character, pressed with modifiers
// (Ctrl+P); the character as typed without Shift, lower case.
HostAction host_action(char character, Modifiers modifiers);

// Whether a key held down (or pressed again so fast that the keyboard's
// driver takes the second press for a repeat) goes on doing it. Stepping
// back and forward does, as an editor's undo does, and so does leaving the
// lesson, which happens once however often it is asked; the toggles (full
// screen, pause), a picture and a link happen once a press.
bool acts_while_held(HostAction action);

// In a list of the keys a session read, the place where the teacher left a
// lesson for the menu at once. No key gives it (the character 0 and scan
// code 255). A window that records puts it where it acted on Shift+Esc or
// Ctrl+Esc; the headless host leaves the lesson when it comes to it, at the
// next key poll or clock reading, so a replay ends on the same screen.
inline const std::string back_to_menu_entry = extended_key(255);

// One line per reserved key, for --help, the man page and the page's key list.
inline constexpr std::string_view reserved_keys_text =
    "F11, Alt+Enter     full screen and back\n"
    "F12                save the screen as a PNG picture (and mark the moment\n"
    "                   in a record, for its worksheet)\n"
    "Pause, Ctrl+P      pause the lesson and go on again\n"
    "Shift+Esc, Ctrl+Esc  leave the lesson for the menu at once\n"
    "Page Up, Ctrl+Z    step back to the moment before the last key\n"
    "Ctrl+Y             step forward again (the key a step back took away)\n";

}  // namespace veludra
