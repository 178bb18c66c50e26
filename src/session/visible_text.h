// Text the user gave (a key token, a file name, a link's keys) as a
// message or a note shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veludra {

// The text with every byte of a character that is not printable spelt
// \xNN: the C0 and C1 controls and DEL (a raw 0x9B, or U+009B as UTF-8,
// starts a terminal's escape sequence as ESC [ does), the invisible marks
// that reorder or hide text, and every byte that is not part of
// well-formed UTF-8; so a message never carries a terminal's escape
// sequences or ends at a NUL, and a UTF-8 name reads as it was typed. Cut
// after most_characters characters (an escaped byte counts as one), with
// "…" in place of the rest.
std::string visible(std::string_view text, std::size_t most_characters = std::string_view::npos);

// A token the user gave (an unknown key) as a message echoes it: visible,
// and cut at echoed_token_characters, so that a line of 64 KiB is not
// repeated whole.
inline constexpr std::size_t echoed_token_characters = 80;
std::string token_shown(std::string_view token);

}  // namespace veludra
