/*
 * Turns SDL key presses and typed text into the program's key strings. A key-down event goes
 * through fixed cases and two lookup tables, while text input is split into characters. The window
 * host appends both results to one queue, so a press must yield a string by one route only.
 */
#include "hosts/sdl/key_mapping.h"

#include <array>

#include "screen/keys.h"
#include "screen/text_codec.h"

namespace veludra {
namespace {

struct ScanCode {
    SDL_Keycode key;
    unsigned char scan_code;
};

// PC scan codes of the keys that type no character.
constexpr std::array<ScanCode, 22> extended_keys{{
    {SDLK_UP, 72},       {SDLK_DOWN, 80},     {SDLK_LEFT, 75},    {SDLK_RIGHT, 77},
    {SDLK_HOME, 71},     {SDLK_END, 79},      {SDLK_PAGEUP, 73},  {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82},   {SDLK_DELETE, 83},   {SDLK_F1, 59},      {SDLK_F2, 60},
    {SDLK_F3, 61},       {SDLK_F4, 62},       {SDLK_F5, 63},      {SDLK_F6, 64},
    {SDLK_F7, 65},       {SDLK_F8, 66},       {SDLK_F9, 67},      {SDLK_F10, 68},
    {SDLK_F11, 133},     {SDLK_F12, 134},
}};

// Matched by physical key, unlike ScanCode, which goes by SDL's key symbol.
struct KeypadKey {
    SDL_Scancode scancode;
    unsigned char scan_code;
};

// The keypad with Num Lock off: the editing block and the arrows.
constexpr std::array<KeypadKey, 10> keypad_keys{{
    {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_9, 73}, {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
}};

}  // namespace

std::optional<std::string> key_without_text(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return KeyEnter;
        case SDLK_ESCAPE: return KeyEsc;
        case SDLK_BACKSPACE: return std::string("\b");
        case SDLK_TAB: return std::string("\t");
        default: break;
    }
    for (const ScanCode& entry : extended_keys) {
        if (entry.key == key) return extended_key(entry.scan_code);
    }
    // With Num Lock on, these keys type characters, so a string here would enter them twice. With
    // it off, keypad 8 gives 0 and 72, just as the Up arrow does.
    if ((modifiers & KMOD_NUM) == 0) {
        for (const KeypadKey& entry : keypad_keys) {
            if (entry.scancode == scancode) return extended_key(entry.scan_code);
        }
    }
    return std::nullopt;
}

std::vector<std::string> keys_from_text(std::string_view utf8) {
    std::vector<std::string> keys;
    // Each string has length 1: "è", two bytes in UTF-8, becomes the single byte 138.
    for (const char code : utf8_to_cp437(utf8)) keys.emplace_back(1, code);
    return keys;
}

// key_without_text also has strings for F11 and Enter and ignores Alt, so callers must test for
// the toggle first.
bool is_fullscreen_toggle(SDL_Keycode key, Uint16 modifiers) {
    if (key == SDLK_F11) return true;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    return enter && (modifiers & KMOD_ALT) != 0;
}

}  // namespace veludra
