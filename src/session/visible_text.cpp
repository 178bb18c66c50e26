// Text the user gave, as a message shows it (visible_text.h): each
// well-formed UTF-8 character that can be seen as it is, every other byte
// spelt out.
#include "session/visible_text.h"

#include <cstdint>
#include <optional>

namespace veludra {
namespace {

struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

// The well-formed UTF-8 sequence at the start of text (no overlong forms,
// no surrogates, nothing past U+10FFFF), or nothing.
std::optional<Decoded> decode_utf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    if (lead < 0x80) return Decoded{lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, lowest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return Decoded{code, length};
}

// Characters that a terminal acts on or that change how the rest of the line
// reads: the C0 and C1 controls, DEL, and the invisible marks that move or
// reorder text (zero-width characters, line and paragraph separators, the
// bidirectional embeddings, overrides and isolates, the byte order mark).
bool is_unprintable(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF;
}

}  // namespace

std::string visible(std::string_view text, std::size_t most_characters) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    const auto spell = [&](std::string_view bytes) {
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 15];
        }
    };
    for (std::size_t characters = 0; !text.empty(); ++characters) {
        if (characters == most_characters) return shown + "…";
        const std::optional<Decoded> decoded = decode_utf8(text);
        const std::size_t length = decoded ? decoded->length : 1;
        if (!decoded || is_unprintable(decoded->code)) {
            spell(text.substr(0, length));
        } else {
            shown += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return shown;
}

std::string token_shown(std::string_view token) { return visible(token, echoed_token_characters); }

}  // namespace veludra
