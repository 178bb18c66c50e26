#pragma once

#include <cstdint>
#include <string>

namespace veludra {

// The screen's number format: a sign character ('-' or a space), the digits,
// and one trailing space. Singles are rounded to 7 significant digits, written
// without a leading 0 before the point, and in exponent form (1E+08,
// 1.5E-09) when they need more than 7 places before or after the point.
std::string format_number(float value);
std::string format_number(std::int16_t value);

}  // namespace veludra
