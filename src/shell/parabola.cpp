#include "shell/parabola.h"

namespace veludra {

float parabola_y(float x) {
    // Negate, multiply by the bracket, by the peak, then divide: in this order.
    return static_cast<float>(-double(x) * (double(x) / ParabolaHalfSpan - 2) * ParabolaPeak /
                              ParabolaHalfSpan);
}

}  // namespace veludra
