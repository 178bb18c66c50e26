// Readable failure messages for the geometry value types (window points are
// printed by the shared point checks).
#pragma once

#include <ostream>

#include "geometry/lines.h"
#include "support/point_checks.h"

namespace veludra {

inline void PrintTo(const Line& line, std::ostream* out) {
    *out << "{" << line.a << ", " << line.b << ", " << line.c << "}";
}

}  // namespace veludra
