// Readable failure messages for the geometry value types.
#pragma once

#include <ostream>

#include "geometry/lines.h"
#include "screen/point.h"

namespace veludra {

inline void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Line& line, std::ostream* out) {
    *out << "{" << line.a << ", " << line.b << ", " << line.c << "}";
}

}  // namespace veludra
