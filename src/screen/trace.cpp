#include "screen/trace.h"

#include <charconv>

#include "screen/text_codec.h"

namespace veludra {

std::string trace_number(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string trace_text(std::string_view cp437) {
    std::string quoted = "\"";
    for (const char c : cp437_to_utf8(cp437)) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace veludra
