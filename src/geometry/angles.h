// Angles are degrees when handed to the drawing routines and radians inside
// the lessons. Pi is the single 3.1416 everywhere, not the full value: the
// lessons' figures (80 degrees as 1.3962666 radians, say) come from it.
#pragma once

namespace veludra {

inline constexpr float Pi = 3.1416f;

// degrees * pi / 180, evaluated in double and rounded to a single.
inline float degrees_to_radians(float degrees) { return float(double(degrees) * Pi / 180); }

}  // namespace veludra
