/*
 * Translates key presses into the strings a program reads and decides which presses the host
 * keeps. The functions hold no state and do not consult each other: key_string still gives F11 and
 * F12 a string although host_action reserves them, so a caller has to ask host_action first and
 * pass the key on only when the answer is none. For a reserved press, acts_while_held then tells
 * whether repeats count.
 */
#include "session/keyboard.h"

#include "screen/keys.h"
#include "screen/text_codec.h"

namespace veludra {

std::optional<std::string> key_string(NamedKey key) {
    // PC scan codes of the keys that type no character.
    switch (key) {
        case NamedKey::up: return extended_key(72);
        case NamedKey::down: return extended_key(80);
        case NamedKey::left: return extended_key(75);
        case NamedKey::right: return extended_key(77);
        case NamedKey::home: return extended_key(71);
        case NamedKey::end: return extended_key(79);
        case NamedKey::page_up: return extended_key(73);
        case NamedKey::page_down: return extended_key(81);
        case NamedKey::insert: return extended_key(82);
        case NamedKey::del: return extended_key(83);
        case NamedKey::f1: return extended_key(59);
        case NamedKey::f2: return extended_key(60);
        case NamedKey::f3: return extended_key(61);
        case NamedKey::f4: return extended_key(62);
        case NamedKey::f5: return extended_key(63);
        case NamedKey::f6: return extended_key(64);
        case NamedKey::f7: return extended_key(65);
        case NamedKey::f8: return extended_key(66);
        case NamedKey::f9: return extended_key(67);
        case NamedKey::f10: return extended_key(68);
        // The run from 59 for F1 ends at 68 for F10; F11 and F12 do not continue it, so their
        // codes cannot be computed from F1's.
        case NamedKey::f11: return extended_key(133);
        case NamedKey::f12: return extended_key(134);
        case NamedKey::enter: return KeyEnter;
        case NamedKey::esc: return KeyEsc;
        case NamedKey::backspace: return std::string("\b");
        case NamedKey::tab: return std::string("\t");
        case NamedKey::pause: return std::nullopt;
    }
    // With no default above, a compiler that checks switches can point out a new NamedKey without
    // a case; only a value outside the enum gets here.
    return std::nullopt;
}

std::vector<std::string> keys_from_text(std::string_view utf8) {
    std::vector<std::string> keys;
    // One string per converted byte, not per UTF-8 byte: "é" is two bytes in UTF-8 but the single
    // code 130 here, so it is one key. Empty text gives an empty list.
    for (const char code : utf8_to_cp437(utf8)) keys.emplace_back(1, code);
    return keys;
}

HostAction host_action(NamedKey key, Modifiers modifiers) {
    switch (key) {
        case NamedKey::f11: return HostAction::fullscreen;
        case NamedKey::f12: return HostAction::save_screen;
        case NamedKey::pause: return HostAction::pause;
        // Ctrl+Page Up is a browser's tab key; Shift+Page Up steps back too.
        case NamedKey::page_up: return modifiers.ctrl || modifiers.alt ? HostAction::none : HostAction::step_back;
        // Alt alone decides, so Ctrl+Alt+Enter is full screen too, while Enter with only Shift or
        // Ctrl still reaches the program.
        case NamedKey::enter: return modifiers.alt ? HostAction::fullscreen : HostAction::none;
        case NamedKey::esc:
            return modifiers.shift || modifiers.ctrl ? HostAction::back_to_menu : HostAction::none;
        default: return HostAction::none;
    }
}

HostAction host_action(char character, Modifiers modifiers) {
    // Ctrl with a letter gives the program no key, so Ctrl+P takes nothing
    // from the lessons and is there on keyboards without a Pause key.
    if (!modifiers.ctrl || modifiers.alt) return HostAction::none;
    // Both cases are listed because Shift is not tested and Caps Lock may be on: Ctrl+Shift+Z
    // steps back just as Ctrl+Z does.
    switch (character) {
        case 'p': case 'P': return HostAction::pause;
        case 'z': case 'Z': return HostAction::step_back;
        case 'y': case 'Y': return HostAction::step_forward;
        case 'l': case 'L': return HostAction::copy_link;
        default: return HostAction::none;
    }
}

bool acts_while_held(HostAction action) {
    switch (action) {
        case HostAction::back_to_menu:
        case HostAction::step_back:
        case HostAction::step_forward: return true;
        case HostAction::none:
        case HostAction::fullscreen:
        case HostAction::save_screen:
        case HostAction::pause:
        case HostAction::copy_link: return false;
    }
    return false;
}

}  // namespace veludra
