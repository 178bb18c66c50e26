// The keyboard that the window and the page share: key strings for typed
// text and the presses that the hosts keep for themselves.
#include "session/keyboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"
#include "support/test_names.h"

namespace veludra {
namespace {

// The expected list holds one string per character of the UTF-8 text, in typing order; it is empty
// when the text is.
struct TextCase {
    const char* utf8;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. A failure then shows the text in quotes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << '"' << c.utf8 << '"'; }

class KeysFromText : public ::testing::TestWithParam<TextCase> {};

// Characters are counted, not bytes: the two UTF-8 bytes c3 a8 become the single key 8a. A
// character with no place in the code page, such as the euro sign, gives "?" and is not dropped.
TEST_P(KeysFromText, GivesOneCodePage437KeyPerCharacter) {
    EXPECT_EQ(keys_from_text(GetParam().utf8), GetParam().expected) << GetParam().utf8;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeysFromText,
    ::testing::Values(TextCase{"x", {"x"}}, TextCase{"-", {"-"}}, TextCase{" ", {" "}},
                      TextCase{"X", {"X"}},
                      // The letters of an Italian keyboard, in code page 437.
                      TextCase{"\u00e8", {"\x8a"}}, TextCase{"\u00e9", {"\x82"}},
                      TextCase{"\u00f2", {"\x95"}}, TextCase{"\u00e0", {"\x85"}},
                      TextCase{"\u00f9", {"\x97"}}, TextCase{"\u00ec", {"\x8d"}},
                      TextCase{"\u00b0", {"\xf8"}},
                      // An input method may bring several characters at once.
                      TextCase{"a\u00e8-", {"a", "\x8a", "-"}},
                      TextCase{"\u20ac", {"?"}}, TextCase{"", {}}),
    // Each byte that is no letter or digit spelt in hex: "a\u00e8-" is a_c3a82d.
    [](const ::testing::TestParamInfo<TextCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name and needs
        // each name to be unique, so the raw text cannot serve.
        std::string name;
        bool in_hex = false;
        for (const char c : std::string_view(info.param.utf8)) {
            // Bytes of accented letters may be negative as plain char, which std::isalnum must not
            // be given and which would index hex below its start.
            const auto byte = static_cast<unsigned char>(c);
            const bool plain = std::isalnum(byte) != 0;
            // in_hex still describes the previous byte here, so the two are equal just when the
            // kind changes. In the example, "a" is plain and c3 opens a hex group with an
            // underscore, then a8 and 2d join that group. The empty check prevents a leading
            // underscore.
            if (!name.empty() && plain == in_hex) name += '_';
            if (plain) {
                name += c;
            } else {
                static constexpr char hex[] = "0123456789abcdef";
                // The high four bits come first: c3 gives 12 and 3, written as "c3".
                name += hex[byte >> 4];
                name += hex[byte & 15];
            }
            in_hex = !plain;
        }
        // The empty text leaves no characters for a name, and GoogleTest refuses an empty one.
        return name.empty() ? std::string("empty") : name;
    });

// HostAction::none as the expected value means that the host does not take the press, which is
// then left for the program.
struct ActionCase {
    const char* name;
    NamedKey key;
    Modifiers modifiers;
    HostAction expected;
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name; }

class ReservedKeys : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ReservedKeys, BelongToTheHostOrGoToTheProgram) {
    EXPECT_EQ(host_action(GetParam().key, GetParam().modifiers), GetParam().expected);
}

// The flags are given by position: shift, then ctrl, then alt. Reordering the fields of Modifiers
// would silently change what these constants mean.
constexpr Modifiers plain{};
constexpr Modifiers shift{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers alt{false, false, true};

// Reserved presses stand beside near neighbours that must stay free. Esc is taken with Shift or
// Ctrl but not alone or with Alt, Enter only with Alt, and Page Up alone or with Shift but not
// with Ctrl.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReservedKeys,
    ::testing::Values(ActionCase{"F11", NamedKey::f11, plain, HostAction::fullscreen},
                      ActionCase{"alt enter", NamedKey::enter, alt, HostAction::fullscreen},
                      ActionCase{"F12", NamedKey::f12, plain, HostAction::save_screen},
                      ActionCase{"pause", NamedKey::pause, plain, HostAction::pause},
                      ActionCase{"shift esc", NamedKey::esc, shift, HostAction::back_to_menu},
                      ActionCase{"ctrl esc", NamedKey::esc, ctrl, HostAction::back_to_menu},
                      ActionCase{"page up", NamedKey::page_up, plain, HostAction::step_back},
                      ActionCase{"shift page up", NamedKey::page_up, shift, HostAction::step_back},
                      ActionCase{"ctrl page up", NamedKey::page_up, ctrl, HostAction::none},
                      ActionCase{"page down", NamedKey::page_down, plain, HostAction::none},
                      // What the lessons read is never taken.
                      ActionCase{"esc", NamedKey::esc, plain, HostAction::none},
                      ActionCase{"alt esc", NamedKey::esc, alt, HostAction::none},
                      ActionCase{"enter", NamedKey::enter, plain, HostAction::none},
                      ActionCase{"ctrl enter", NamedKey::enter, ctrl, HostAction::none},
                      ActionCase{"up", NamedKey::up, plain, HostAction::none},
                      ActionCase{"shift up", NamedKey::up, shift, HostAction::none},
                      ActionCase{"F1", NamedKey::f1, plain, HostAction::none},
                      ActionCase{"F10", NamedKey::f10, plain, HostAction::none}),
    testing::CaseName{});

TEST(ReservedKeys, CtrlPPausesAndNoPlainCharacterIsReserved) {
    // Either case of the letter has to match, since Caps Lock can turn the same press into a
    // capital.
    EXPECT_EQ(host_action('p', ctrl), HostAction::pause);
    EXPECT_EQ(host_action('P', ctrl), HostAction::pause);
    EXPECT_EQ(host_action('z', ctrl), HostAction::step_back);
    EXPECT_EQ(host_action('Z', ctrl), HostAction::step_back);
    EXPECT_EQ(host_action('y', ctrl), HostAction::step_forward);
    EXPECT_EQ(host_action('l', ctrl), HostAction::copy_link);
    EXPECT_EQ(host_action('z', alt), HostAction::none);
    // The reserved letters are tried here without Ctrl, in both cases, because a lesson must still
    // receive them as typed text. Shift alone must not reserve them either, or capitals would be
    // lost.
    for (const char c : std::string_view("pPzZyYlL-x0 ")) {
        EXPECT_EQ(host_action(c, plain), HostAction::none) << c;
        EXPECT_EQ(host_action(c, shift), HostAction::none) << c;
    }
    EXPECT_EQ(host_action('o', ctrl), HostAction::none);
}

// No string at all is different from an empty one, which a host's take_key() may return when no
// key waits.
TEST(KeyString, PauseReachesNoProgram) { EXPECT_EQ(key_string(NamedKey::pause), std::nullopt); }

// Code that compares a key with these constants recognises the press only while key_string gives
// exactly the same strings.
TEST(KeyString, CursorKeysAreTheMenuConstants) {
    EXPECT_EQ(key_string(NamedKey::up), KeyUp);
    EXPECT_EQ(key_string(NamedKey::down), KeyDown);
    EXPECT_EQ(key_string(NamedKey::enter), KeyEnter);
    EXPECT_EQ(key_string(NamedKey::esc), KeyEsc);
}

}  // namespace
}  // namespace veludra
