/*
 * Copies text byte by byte between quotes, turning control bytes into hex escapes.
 */
#include "files/quoting.h"

namespace veludra {

std::string in_quotes(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes would be negative and pass for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            quoted += "\\x";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace veludra
