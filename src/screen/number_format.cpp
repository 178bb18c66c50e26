/*
 * Turns numbers into padded screen text. The float path settles non-finite values and the sign
 * first, then rounds to decimal digits and an exponent, and from these picks plain or exponent
 * form; the integer path needs only a sign.
 */
#include "screen/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace veludra {

namespace {

constexpr int significant_digits = 7;

std::string exponent_form(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) text += "." + digits.substr(1);
    const std::string power = std::to_string(std::abs(exponent));
    return text + "E" + (exponent < 0 ? "-" : "+") + (power.size() < 2 ? "0" : "") + power;
}

// The digits of |value| without sign: at most 7 significant ones.
std::string magnitude(float value) {
    if (value == 0) return "0";
    // "d.dddddde+XX" of the single's exact value, rounded to 7 digits.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant_digits - 1,
                  std::fabs(double(value)));
    // For 1500 the buffer holds 1.500000e+03: six digits start at index 2, and the exponent is
    // read from index 9, just past the e.
    std::string digits{buffer[0]};
    digits += std::string(buffer + 2, buffer + 1 + significant_digits);
    const int exponent = std::atoi(buffer + 2 + significant_digits);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const int before_point = exponent + 1;  // P: digits standing before the point
    const int after_point = static_cast<int>(digits.size()) - before_point;
    // 0.015 has digits 15 and P = -1, so 3 places follow the point: .015. 0.01234567 would need 8
    // and becomes 1.234567E-02.
    if (before_point > significant_digits || after_point > significant_digits) {
        return exponent_form(digits, exponent);
    }
    if (before_point <= 0) return "." + std::string(-before_point, '0') + digits;
    // 1500 was stripped to 15 with P = 4, so two zeros are put back.
    if (after_point <= 0) return digits + std::string(-after_point, '0');
    return digits.substr(0, before_point) + "." + digits.substr(before_point);
}

}  // namespace

std::string format_number(float value) {
    if (std::isnan(value)) return " NaN ";
    if (std::isinf(value)) return value < 0 ? "-Inf " : " Inf ";
    return (value < 0 ? "-" : " ") + magnitude(value) + " ";
}

std::string format_number(std::int16_t value) {
    // As an int, even -32768 has a magnitude that fits.
    const int whole = value;
    return (whole < 0 ? "-" : " ") + std::to_string(std::abs(whole)) + " ";
}

}  // namespace veludra
