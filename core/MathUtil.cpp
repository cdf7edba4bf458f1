#include "core/MathUtil.h"

#include <cmath>

namespace core {

bool MathUtil::Approximately(double v1, double v2, double errorRange) {
    return std::abs(v1 - v2) <= errorRange;
}

float MathUtil::WrapAngle(float angle) {
    // Subtracting 360 never moves infinity, and barely moves a huge angle: bring those down first.
    if (!std::isfinite(angle)) return angle;
    if (std::abs(angle) > 1.0e6f) angle = std::fmod(angle, 360.0f);
    while (angle > 180.0f) angle -= 360.0f;
    while (angle < -180.0f) angle += 360.0f;
    return angle;
}

}  // namespace core
