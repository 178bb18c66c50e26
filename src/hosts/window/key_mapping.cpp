/*
 * Sorts SDL key presses into named keys, key strings and the host's own actions by searching two
 * constant tables. named_key does the search, and both key_without_text and host_action_of begin
 * with it. When it finds no name, the first gives up, while the second still tries the letters.
 * Nothing is kept between calls, so each answer depends on the arguments alone.
 */
#include "hosts/window/key_mapping.h"

#include <array>

namespace veludra {
namespace {

struct KeyName {
    SDL_Keycode key;
    NamedKey name;
};

// The count is written out: a row too many fails to compile, while a count too high would leave
// zero-filled rows that match SDLK_UNKNOWN.
constexpr std::array<KeyName, 27> named_keys{{
    {SDLK_UP, NamedKey::up},         {SDLK_DOWN, NamedKey::down},
    {SDLK_LEFT, NamedKey::left},     {SDLK_RIGHT, NamedKey::right},
    {SDLK_HOME, NamedKey::home},     {SDLK_END, NamedKey::end},
    {SDLK_PAGEUP, NamedKey::page_up}, {SDLK_PAGEDOWN, NamedKey::page_down},
    {SDLK_INSERT, NamedKey::insert}, {SDLK_DELETE, NamedKey::del},
    {SDLK_F1, NamedKey::f1},         {SDLK_F2, NamedKey::f2},
    {SDLK_F3, NamedKey::f3},         {SDLK_F4, NamedKey::f4},
    {SDLK_F5, NamedKey::f5},         {SDLK_F6, NamedKey::f6},
    {SDLK_F7, NamedKey::f7},         {SDLK_F8, NamedKey::f8},
    {SDLK_F9, NamedKey::f9},         {SDLK_F10, NamedKey::f10},
    {SDLK_F11, NamedKey::f11},       {SDLK_F12, NamedKey::f12},
    {SDLK_ESCAPE, NamedKey::esc},    {SDLK_BACKSPACE, NamedKey::backspace},
    {SDLK_TAB, NamedKey::tab},       {SDLK_PAUSE, NamedKey::pause},
    {SDLK_RETURN, NamedKey::enter},
}};

// Matched by scancode, since SDL gives the keypad's keys codes of their own, which no row of
// named_keys holds.
struct KeypadKey {
    SDL_Scancode scancode;
    NamedKey name;
};

// The keypad with Num Lock off: the editing block and the arrows.
constexpr std::array<KeypadKey, 10> keypad_keys{{
    {SDL_SCANCODE_KP_8, NamedKey::up},      {SDL_SCANCODE_KP_2, NamedKey::down},
    {SDL_SCANCODE_KP_4, NamedKey::left},    {SDL_SCANCODE_KP_6, NamedKey::right},
    {SDL_SCANCODE_KP_7, NamedKey::home},    {SDL_SCANCODE_KP_1, NamedKey::end},
    {SDL_SCANCODE_KP_9, NamedKey::page_up}, {SDL_SCANCODE_KP_3, NamedKey::page_down},
    {SDL_SCANCODE_KP_0, NamedKey::insert},  {SDL_SCANCODE_KP_PERIOD, NamedKey::del},
}};

}  // namespace

std::optional<NamedKey> named_key(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    // Tested ahead of Num Lock, so the keypad's Enter counts in either state.
    if (key == SDLK_RETURN2 || key == SDLK_KP_ENTER) return NamedKey::enter;
    for (const KeyName& entry : named_keys) {
        if (entry.key == key) return entry.name;
    }
    // With Num Lock on, keypad 8 falls through to nullopt and is left to text input; with it off,
    // it is NamedKey::up.
    if ((modifiers & KMOD_NUM) == 0) {
        for (const KeypadKey& entry : keypad_keys) {
            if (entry.scancode == scancode) return entry.name;
        }
    }
    return std::nullopt;
}

Modifiers modifiers_of(Uint16 modifiers) {
    // Each KMOD mask holds the left and the right key's bit, so either one sets the flag. The
    // flags are passed by position.
    return {(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_ALT) != 0};
}

std::optional<std::string> key_without_text(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    const std::optional<NamedKey> name = named_key(key, scancode, modifiers);
    if (!name) return std::nullopt;
    return key_string(*name);
}

HostAction host_action_of(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    if (const std::optional<NamedKey> name = named_key(key, scancode, modifiers)) {
        return host_action(*name, modifiers_of(modifiers));
    }
    // SDL's key codes of the letters are their lower-case characters.
    if (key >= SDLK_a && key <= SDLK_z) return host_action(static_cast<char>(key), modifiers_of(modifiers));
    return HostAction::none;
}

}  // namespace veludra
