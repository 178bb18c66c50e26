/*
 * Turns what the browser reports as strings into decisions for the host. A key is looked up among
 * the named keys first and otherwise has to be a single character; on both paths a host action
 * wins over keys for the program, and a Ctrl or Alt combination that no action claims is left to
 * the browser. The functions keep nothing between calls, whereas SpokenText gathers pieces from
 * printed() until take() empties it.
 */
#include "hosts/web/page_rules.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace veludra {

namespace {

struct DomName {
    std::string_view name;
    NamedKey key;
};

// The size has to match the list: a larger one would leave entries with an empty name at the end,
// which an empty key would then match.
constexpr std::array<DomName, 34> dom_names{{
    {"ArrowUp", NamedKey::up},        {"ArrowDown", NamedKey::down},
    {"ArrowLeft", NamedKey::left},    {"ArrowRight", NamedKey::right},
    {"Up", NamedKey::up},             {"Down", NamedKey::down},
    {"Left", NamedKey::left},         {"Right", NamedKey::right},
    {"Home", NamedKey::home},         {"End", NamedKey::end},
    {"PageUp", NamedKey::page_up},    {"PageDown", NamedKey::page_down},
    {"Insert", NamedKey::insert},     {"Delete", NamedKey::del},
    {"Del", NamedKey::del},           {"Enter", NamedKey::enter},
    {"Escape", NamedKey::esc},        {"Esc", NamedKey::esc},
    {"Backspace", NamedKey::backspace}, {"Tab", NamedKey::tab},
    {"Pause", NamedKey::pause},       {"F1", NamedKey::f1},
    {"F2", NamedKey::f2},             {"F3", NamedKey::f3},
    {"F4", NamedKey::f4},             {"F5", NamedKey::f5},
    {"F6", NamedKey::f6},             {"F7", NamedKey::f7},
    {"F8", NamedKey::f8},             {"F9", NamedKey::f9},
    {"F10", NamedKey::f10},           {"F11", NamedKey::f11},
    {"F12", NamedKey::f12},           {"Return", NamedKey::enter},
}};

// Whether the UTF-8 text is exactly one code point.
bool one_character(std::string_view utf8) {
    if (utf8.empty()) return false;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    // The lead byte alone gives the length: "è" starts with C3, so 2 bytes are expected and found,
    // while "Shift" starts with an ASCII byte, so 1 is expected but 5 are there.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return utf8.size() == length;
}

// A letter or digit in ASCII, or a Latin letter with an accent (U+00C0 to
// U+024F, whose UTF-8 lead bytes are C3 to C9).
bool has_word_character(std::string_view utf8) {
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
            (byte >= 'A' && byte <= 'Z') || (byte >= 0xC3 && byte <= 0xC9)) {
            return true;
        }
    }
    return false;
}

// Blanks at either end dropped, runs of blanks inside made one.
std::string squeezed(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == ' ') {
            // A blank is added only after a non-blank, so at most one is left at the end for the
            // single pop_back below: "  Menu   1 " gives "Menu 1".
            if (!result.empty() && result.back() != ' ') result += ' ';
        } else {
            result += c;
        }
    }
    if (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

}  // namespace

std::optional<NamedKey> named_key_of_dom(std::string_view dom_key) {
    for (const DomName& entry : dom_names) {
        if (entry.name == dom_key) return entry.key;
    }
    return std::nullopt;
}

KeyOutcome translate_key(const KeyEvent& event) {
    // AltGr types characters (@, #, [ on Italian keyboards); it is neither
    // Ctrl nor Alt for what follows.
    Modifiers modifiers = event.modifiers;
    if (event.alt_graph) modifiers.ctrl = modifiers.alt = false;
    if (event.meta) return {};

    if (const std::optional<NamedKey> named = named_key_of_dom(event.key)) {
        const HostAction action = host_action(*named, modifiers);
        if (action != HostAction::none) return {action, {}, true};
        // Ctrl and Alt with these keys are the browser's: tabs, history,
        // closing the window.
        if (modifiers.ctrl || modifiers.alt) return {};
        const std::optional<std::string> key = key_string(*named);
        if (!key) return {};
        return {HostAction::none, {*key}, true};
    }

    if (!one_character(event.key)) return {};  // Shift, Dead, CapsLock...
    // A character of several bytes is passed on as '\0', since host_action takes a single char
    // here.
    const char ascii = event.key.size() == 1 ? event.key[0] : '\0';
    const HostAction action = host_action(ascii, modifiers);
    if (action != HostAction::none) return {action, {}, true};
    // Without this test, a Ctrl or Alt combination that is no host action would reach the program
    // as plain typing.
    if (modifiers.ctrl || modifiers.alt) return {};
    return {HostAction::none, keys_from_text(event.key), true};
}

double speed_from_query(std::string_view query) {
    constexpr double normal = 1;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        // Without a further '&', find gives npos and min turns it into the rest's length.
        // "speed=2&palette=x" gives end 7 and drops 8 characters; the last pair drops all that is
        // left, which ends the loop.
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        constexpr std::string_view name = "speed=";
        if (pair.substr(0, name.size()) != name) continue;
        const std::string value(pair.substr(name.size()));
        char* parsed_end = nullptr;
        const double speed = std::strtod(value.c_str(), &parsed_end);
        // The whole value must be a number, so "2x" gives 1. An empty value needs its own test,
        // because strtod then stops at the start, which is also the end. The first speed= decides,
        // even when it is bad.
        if (value.empty() || parsed_end != value.c_str() + value.size()) return normal;
        // Written as a negation so that NaN, which strtod accepts as "nan", fails the comparisons
        // and gives the normal pace.
        if (!(speed >= 0.25 && speed <= 8)) return normal;
        return speed;
    }
    return normal;
}

RoomPalette palette_from_query(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        constexpr std::string_view name = "palette=";
        if (pair.substr(0, name.size()) != name) continue;
        return room_palette_named(pair.substr(name.size())).value_or(RoomPalette::standard);
    }
    return RoomPalette::standard;
}

void SpokenText::printed(int row, int column, std::string_view utf8) {
    // The old piece goes even when the new text has no words, so a caption blanked before take()
    // is not spoken. The new one joins the end, which keeps the pieces in order of writing.
    std::erase_if(pieces_, [&](const Piece& piece) { return piece.row == row && piece.column == column; });
    if (has_word_character(utf8)) pieces_.push_back({row, column, squeezed(utf8)});
}

std::optional<std::string> SpokenText::take() {
    if (pieces_.empty()) return std::nullopt;
    std::string said;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        // Only the piece just before is compared: rows 3, 3, 5, 3 give three lines, the first
        // holding two pieces.
        if (i > 0) said += pieces_[i].row == pieces_[i - 1].row ? " " : "\n";
        said += pieces_[i].text;
    }
    pieces_.clear();
    return said;
}

}  // namespace veludra
