/*
 * Converts text between UTF-8 and code page 437 through one table, cp437_code_points, which is
 * indexed by byte in one direction and searched by code point in the other. Decoding never fails:
 * whatever cannot be read or represented becomes '?', so the result is never longer than the UTF-8
 * input.
 */
#include "screen/text_codec.h"

#include <array>
#include <cstdint>

#include "screen/code_page_437.h"

namespace veludra {

namespace {

constexpr char unknown = '?';

// Printable ASCII maps to itself without a search; for the rest, the lowest byte whose table entry
// matches wins.
char to_cp437(char32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<char>(code_point);
    for (std::size_t code = 0; code < cp437_code_points.size(); ++code) {
        if (cp437_code_points[code] == code_point) return static_cast<char>(code);
    }
    return unknown;
}

// Writes at most three bytes, so code_point must be below 0x10000.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

std::string utf8_to_cp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                                 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            out += unknown;
            ++i;
            continue;
        }
        // The shift leaves the lead's payload bits: for C3 A9 the mask is 0x1F, giving 3, and the
        // next byte makes it 0xE9.
        char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
        bool well_formed = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) well_formed = false;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        if (!well_formed) {
            out += unknown;
            // Steps over the lead only, so a valid character after it survives: C3 41 becomes
            // "?A".
            ++i;
            continue;
        }
        out += to_cp437(code_point);
        i += length;
    }
    return out;
}

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char byte : cp437) {
        // Where char is signed, bytes from 0x80 up would be negative indices without the cast.
        append_utf8(out, cp437_code_points[static_cast<unsigned char>(byte)]);
    }
    return out;
}

}  // namespace veludra
