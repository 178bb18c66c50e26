#include "screen/trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fmt/compile.h>

#include "screen/text_codec.h"

namespace veludra {

namespace {

// The value's shortest decimal digits that read back as the same single, and
// the power of ten of the first.
struct Digits {
    char digits[32];  // no sign, no trailing zeros: at most nine
    int count = 0;
    int exponent = 0;
};

// {fmt}'s "{}" of a single writes exactly those digits (Dragonbox's shortest
// and closest), but in a layout of its own: plain ("0.00012", "1500000",
// zeros padded to the point) or d.ddde±XX by thresholds that are not
// std::to_chars's. Only the digits and the place of the point are read back
// from it.
Digits shortest_digits(float magnitude) {
    // At most 9 digits, a point and "e-45", or 16 places before the point.
    char text[32];
    const char* const end = fmt::format_to(text, FMT_COMPILE("{}"), magnitude);
    Digits result;
    int before_point = 0;      // significant digits before the point
    int zeros_after_point = 0; // zeros between the point and the first digit
    bool after_point = false;
    const char* c = text;
    for (; c != end && *c != 'e'; ++c) {
        if (*c == '.') {
            after_point = true;
        } else if (*c == '0' && result.count == 0) {
            zeros_after_point += after_point;
        } else {
            result.digits[result.count++] = *c;
            before_point += !after_point;
        }
    }
    int power = 0;
    if (c != end) {
        ++c;
        if (*c == '+') ++c;
        std::from_chars(c, end, power);
    }
    result.exponent = power + (before_point > 0 ? before_point - 1 : -zeros_after_point - 1);
    while (result.count > 1 && result.digits[result.count - 1] == '0') --result.count;
    return result;
}

}  // namespace

// The form std::to_chars gives without a format, which the page's C++ library
// lacks for floating point: the shortest digits, plain or d.ddde±XX, whichever
// is shorter, plain when they tie; a whole number's plain form has its exact
// digits.
std::string trace_number(float value) {
    if (std::isnan(value)) return "nan";
    const bool negative = std::signbit(value);
    if (std::isinf(value)) return negative ? "-inf" : "inf";
    if (value == 0) return negative ? "-0" : "0";

    const float magnitude = std::fabs(value);
    const Digits d = shortest_digits(magnitude);
    const int count = d.count;
    const int exponent = d.exponent;
    const bool whole = exponent >= 0 && exponent + 1 >= count;
    const int plain_length = exponent < 0 ? count + 1 - exponent : whole ? exponent + 1 : count + 1;
    const int scientific_length = count + (count > 1) + 4;  // a single's exponent has two digits

    char text[64];
    char* out = text;
    if (negative) *out++ = '-';
    if (scientific_length < plain_length) {
        *out++ = d.digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(d.digits + 1, d.digits + count, out);
        }
        const int power = std::abs(exponent);
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        *out++ = char('0' + power / 10);
        *out++ = char('0' + power % 10);
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        out = std::copy(d.digits, d.digits + count, out);
    } else if (whole) {
        // Its shortest digits padded with zeros would be as short, but the
        // exact ones are closest. Plain is no longer than the 14 characters
        // of the longest scientific form here, so the value is below 10^14.
        out = std::to_chars(out, text + sizeof text, static_cast<std::uint64_t>(magnitude)).ptr;
    } else {
        out = std::copy(d.digits, d.digits + exponent + 1, out);
        *out++ = '.';
        out = std::copy(d.digits + exponent + 1, d.digits + count, out);
    }
    return std::string(text, out);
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
