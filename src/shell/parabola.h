#pragma once

namespace veludra {

inline constexpr float ParabolaHalfSpan = 375;
inline constexpr float ParabolaPeak = 262.5;

// The path of the centre lessons' apex: through (0, 0), (375, 262.5) and (750, 0).
float parabola_y(float x);

}  // namespace veludra
