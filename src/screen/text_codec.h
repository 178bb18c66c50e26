// Texts live in the code as UTF-8; the screen's cells hold code page 437 bytes.
#pragma once

#include <string>
#include <string_view>

namespace veludra {

// Each code point becomes one byte; one that code page 437 lacks becomes '?'.
// Malformed UTF-8 bytes become '?' too, one each.
std::string utf8_to_cp437(std::string_view utf8);

std::string cp437_to_utf8(std::string_view cp437);

}  // namespace veludra
