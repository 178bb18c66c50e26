// Text from the user (a key token, a file name) as an error message shows it.
#pragma once

#include <string>
#include <string_view>

namespace veludra {

// In double quotes, every byte of a character that is not printable spelt
// \xNN (visible, session/visible_text.h). So a message never carries a
// terminal's escape sequences, and a UTF-8 name reads as it was typed.
std::string in_quotes(std::string_view text);

// A token the user gave (an unknown key), as a message echoes it: in
// quotes, visible and cut at 80 characters (token_shown,
// session/visible_text.h).
std::string token_in_quotes(std::string_view token);

}  // namespace veludra
