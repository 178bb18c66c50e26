/*
 * Translates between key strings and the names that spell them, over one shared table, with code
 * page 437 conversion for a single printable character. Names are looked up in the table first;
 * key strings are tested for a printable character first, and those that match nothing are spelled
 * out as numbers.
 */
#include "screen/keys.h"

#include <array>
#include <utility>

#include "screen/text_codec.h"

namespace veludra {

namespace {

struct NamedKey {
    std::string_view name;
    std::string key;
};

// Built on the first call, so lookups made while other globals are initialised find it complete.
const std::array<NamedKey, 28>& named_keys() {
    static const std::array<NamedKey, 28> keys{{
        {"up", extended_key(72)},     {"down", extended_key(80)},   {"left", extended_key(75)},
        {"right", extended_key(77)},  {"home", extended_key(71)},   {"end", extended_key(79)},
        {"pgup", extended_key(73)},   {"pgdn", extended_key(81)},   {"ins", extended_key(82)},
        {"del", extended_key(83)},    {"f1", extended_key(59)},     {"f2", extended_key(60)},
        {"f3", extended_key(61)},     {"f4", extended_key(62)},     {"f5", extended_key(63)},
        {"f6", extended_key(64)},     {"f7", extended_key(65)},     {"f8", extended_key(66)},
        {"f9", extended_key(67)},     {"f10", extended_key(68)},    {"f11", extended_key(133)},
        {"f12", extended_key(134)},   {"enter", "\r"},              {"esc", "\x1b"},
        {"space", " "},               {"tab", "\t"},                {"backspace", "\b"},
        {"minus", "-"},
    }};
    return keys;
}

// Space is excluded, so it is spelled by its table name rather than as a blank.
bool printable(unsigned char code) { return code > 0x20 && code != 0x7F && code != 0xFF; }

}  // namespace

std::string extended_key(unsigned char scan_code) {
    // The 0 is built by count because the literal "\0" would convert to an empty string.
    return std::string(1, '\0') + static_cast<char>(scan_code);
}

std::optional<std::string> key_from_name(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (const NamedKey& named : named_keys()) {
        if (named.name == name) return named.key;
    }
    // One printable character, given as UTF-8 ("a", "-", "è").
    const std::string cp437 = utf8_to_cp437(name);
    // Converting back must give the same text, so a name that only maps to a substitute byte is
    // refused.
    if (cp437.size() == 1 && printable(static_cast<unsigned char>(cp437[0])) &&
        cp437_to_utf8(cp437) == name) {
        return cp437;
    }
    return std::nullopt;
}

std::string key_name(std::string_view key) {
    // "-" reads as itself, not "minus": both spell the same key.
    if (key.size() == 1 && printable(static_cast<unsigned char>(key[0]))) {
        return cp437_to_utf8(key);
    }
    for (const NamedKey& named : named_keys()) {
        if (named.key == key) return std::string(named.name);
    }
    if (key.size() == 2 && key[0] == '\0') {
        return "scan:" + std::to_string(static_cast<unsigned char>(key[1]));
    }
    std::string name = "char";
    // The cast keeps high bytes positive where char is signed: 200, not -56.
    for (const char byte : key) name += ":" + std::to_string(static_cast<unsigned char>(byte));
    return name;
}

}  // namespace veludra
