#include "screen/trace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "screen/text_codec.h"

namespace veludra {

namespace {

// The value's shortest decimal digits that read back as the same single, and
// the power of ten of the first: %.{p-1}e for p = 1, 2, ... 9 until one reads
// back (nine significant digits always do).
struct Digits {
    std::string digits;  // no sign, no trailing zeros but for the value 0
    int exponent = 0;
};

Digits shortest_digits(float magnitude) {
    char buffer[32];
    for (int precision = 1;; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, double(magnitude));
        if (precision == 9 || std::strtof(buffer, nullptr) == magnitude) break;
    }
    Digits result;
    const char* c = buffer;
    for (; *c != 'e'; ++c) {
        if (*c != '.') result.digits += *c;
    }
    result.exponent = std::atoi(c + 1);
    while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
    return result;
}

}  // namespace

// The form std::to_chars gives without a format, built from the digits so
// that it comes out the same with any C++ library (some have no to_chars for
// floating point): plain decimal or d.ddde±XX, whichever is shorter, plain
// decimal when they tie.
std::string trace_number(float value) {
    if (std::isnan(value)) return "nan";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";

    const Digits d = shortest_digits(std::fabs(value));
    const int count = static_cast<int>(d.digits.size());

    std::string plain;
    if (d.exponent < 0) {
        plain = "0." + std::string(std::size_t(-d.exponent - 1), '0') + d.digits;
    } else if (d.exponent + 1 >= count) {
        // A whole number needs all its digits in plain form anyway, and then
        // its exact ones are as short as the padded ones and closest.
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", double(std::fabs(value)));
        plain = whole;
    } else {
        plain = d.digits.substr(0, std::size_t(d.exponent + 1)) + "." +
                d.digits.substr(std::size_t(d.exponent + 1));
    }

    std::string scientific = d.digits.substr(0, 1);
    if (count > 1) scientific += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    scientific += exponent;

    return sign + (scientific.size() < plain.size() ? scientific : plain);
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
