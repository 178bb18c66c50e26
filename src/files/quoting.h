// Text from the user (a key token, a file name) as an error message shows it.
#pragma once

#include <string>
#include <string_view>

namespace veludra {

// In double quotes, with control characters (bytes below 0x20 and 0x7F)
// spelt \xNN, so that a message never carries a terminal's escape sequences.
// Every other byte is kept, so a UTF-8 name reads as it was typed.
std::string in_quotes(std::string_view text);

}  // namespace veludra
