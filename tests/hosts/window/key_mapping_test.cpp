/*
 * Checks how SDL key events become the key strings of a PC and which of them the window keeps for
 * itself. One table runs through key_without_text, which gives a string for keys that type no
 * character and nullopt for those that text input delivers or that report nothing alone. A second,
 * smaller table runs through host_action_of and looks only at whether the answer is fullscreen.
 * Both functions get the modifiers with the key, since Num Lock and Alt change the answer.
 */
#include "hosts/window/key_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "screen/keys.h"
#include "support/test_names.h"

namespace veludra {
namespace {

// An expected value of nullopt means that key_without_text must give no string at all, which is
// not the same as an empty string.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    SDL_Scancode scancode;
    Uint16 modifiers;
    std::optional<std::string> expected;
};

// GoogleTest finds this overload by argument lookup and prints the name in place of the raw bytes
// of the struct, so it has to stay in the namespace of KeyCase.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// Builds the two-byte form of an extended key, a zero byte and then the scan code, so scan(72) is
// 0x00 0x48. The zero comes from the count constructor because a string made from the literal "\0"
// would stop at the zero and be empty.
std::string scan(unsigned char code) { return std::string(1, '\0') + char(code); }

// F1 to F10 run from 59 to 68, so F3 is 61, but F11 and F12 leave the run with 133 and 134 and
// cannot be worked out from it. Num Lock matters only for the keypad's digits and point: keypad 8
// gives scan(72) without it and nullopt with it, while the arrow key gives scan(72) either way and
// keypad Enter still gives "\r".
const KeyCase key_cases[] = {
    {"up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, scan(72)},
    {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, scan(80)},
    {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, scan(75)},
    {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, scan(77)},
    {"up with Num Lock on", SDLK_UP, SDL_SCANCODE_UP, KMOD_NUM, scan(72)},
    {"home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, scan(71)},
    {"end", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, scan(79)},
    {"page up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, scan(73)},
    {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, scan(81)},
    {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, scan(82)},
    {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, scan(83)},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, scan(59)},
    {"F2", SDLK_F2, SDL_SCANCODE_F2, KMOD_NONE, scan(60)},
    {"F7", SDLK_F7, SDL_SCANCODE_F7, KMOD_NONE, scan(65)},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, scan(68)},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, scan(133)},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, scan(134)},
    {"shift F3 is F3", SDLK_F3, SDL_SCANCODE_F3, KMOD_LSHIFT, scan(61)},
    {"enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, std::string("\r")},
    {"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, std::string("\r")},
    {"esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, std::string("\x1b")},
    {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, std::string("\b")},
    {"tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, std::string("\t")},
    // The keypad without Num Lock is the arrow and editing block.
    {"keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, scan(72)},
    {"keypad 2, Num Lock off", SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, scan(80)},
    {"keypad 4, Num Lock off", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, scan(75)},
    {"keypad 6, Num Lock off", SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE, scan(77)},
    {"keypad 7, Num Lock off", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, scan(71)},
    {"keypad 1, Num Lock off", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, scan(79)},
    {"keypad 9, Num Lock off", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, scan(73)},
    {"keypad 3, Num Lock off", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, scan(81)},
    {"keypad 0, Num Lock off", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, scan(82)},
    {"keypad point, Num Lock off", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, scan(83)},
    // With Num Lock on they type digits, which text input brings.
    {"keypad 8, Num Lock on", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},
    {"keypad point, Num Lock on", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, std::nullopt},
    // Keys that type a character come through text input, not from here.
    {"letter", SDLK_x, SDL_SCANCODE_X, KMOD_NONE, std::nullopt},
    {"minus", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_NONE, std::nullopt},
    {"keypad minus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_NONE, std::nullopt},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, std::nullopt},
    // Keys that a PC keyboard does not report on their own.
    {"shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
    {"control", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, std::nullopt},
    {"caps lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NONE, std::nullopt},
    {"num lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, std::nullopt},
};

class KeyWithoutText : public ::testing::TestWithParam<KeyCase> {};

// Both sides are optionals, so a row expecting nullopt fails if any string comes back, and a row
// with a string fails if none does.
TEST_P(KeyWithoutText, GivesThePcKeyString) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(key_without_text(c.key, c.scancode, c.modifiers), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyWithoutText, ::testing::ValuesIn(key_cases),
                         testing::CaseName{});

// Ties the mapping to the constants of screen/keys.h. The table above expects the bytes written
// out, so the two together fail if a constant and the mapping drift apart. An empty optional is
// unequal to every string, so a lost key fails here as well.
TEST(KeyWithoutText, CursorKeysAreTheMenuConstants) {
    EXPECT_EQ(key_without_text(SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE), KeyUp);
    EXPECT_EQ(key_without_text(SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE), KeyDown);
    EXPECT_EQ(key_without_text(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE), KeyEnter);
    EXPECT_EQ(key_without_text(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE), KeyEsc);
}

// A false in the last member says only that the key is not fullscreen; it may still mean another
// host action.
struct ToggleCase {
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    bool toggles;
};

void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }

class FullscreenToggle : public ::testing::TestWithParam<ToggleCase> {};

// The scan code is passed as unknown, so the answer has to come from the key code and the
// modifiers alone.
TEST_P(FullscreenToggle, IsF11OrAltEnter) {
    const ToggleCase& c = GetParam();
    EXPECT_EQ(host_action_of(c.key, SDL_SCANCODE_UNKNOWN, c.modifiers) == HostAction::fullscreen, c.toggles)
        << c.name;
}

// Modifiers are bits, and the Num Lock bit may be set beside Alt: keypad Enter with KMOD_LALT |
// KMOD_NUM still toggles, so a test for equality with one Alt value would fail. Num Lock or Ctrl
// alone does not turn Enter into a toggle, and Alt does nothing for a letter.
INSTANTIATE_TEST_SUITE_P(
    Keys, FullscreenToggle,
    ::testing::Values(ToggleCase{"F11", SDLK_F11, KMOD_NONE, true},
                      ToggleCase{"shift F11", SDLK_F11, KMOD_LSHIFT, true},
                      ToggleCase{"left alt enter", SDLK_RETURN, KMOD_LALT, true},
                      ToggleCase{"right alt enter", SDLK_RETURN, KMOD_RALT, true},
                      ToggleCase{"alt keypad enter", SDLK_KP_ENTER, KMOD_LALT | KMOD_NUM, true},
                      ToggleCase{"enter", SDLK_RETURN, KMOD_NONE, false},
                      ToggleCase{"keypad enter", SDLK_KP_ENTER, KMOD_NUM, false},
                      ToggleCase{"ctrl enter", SDLK_RETURN, KMOD_LCTRL, false},
                      ToggleCase{"F10", SDLK_F10, KMOD_NONE, false},
                      ToggleCase{"F12", SDLK_F12, KMOD_NONE, false},
                      ToggleCase{"alt x", SDLK_x, KMOD_LALT, false}),
    testing::CaseName{});

}  // namespace
}  // namespace veludra
