// Window points in test failures: printed as (x, y) rather than as bytes,
// compared within a tolerance where the expected value is a rounded figure,
// and the direction of a drawn ray.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "screen/point.h"

namespace veludra {

inline void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const PixelPoint& p, std::ostream* out) {
    *out << "pixel (" << p.x_px << ", " << p.y_px << ")";
}

namespace testing {

inline bool near(Point p, Point q, double tolerance) {
    return std::fabs(double(p.x) - q.x) <= tolerance && std::fabs(double(p.y) - q.y) <= tolerance;
}

// Direction of the ray from `from` to `to`, in degrees 0..360.
inline double direction_deg(Point from, Point to) {
    const double degrees =
        std::atan2(double(to.y) - from.y, double(to.x) - from.x) * 180 / 3.14159265358979;
    return degrees < 0 ? degrees + 360 : degrees;
}

inline void expect_near_point(Point actual, Point expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

}  // namespace testing
}  // namespace veludra
