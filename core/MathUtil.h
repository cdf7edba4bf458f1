#pragma once
// Small numeric helpers.

namespace core {

class MathUtil {
public:
    // |v1 - v2| <= errorRange. Worked in double so that a difference written as exactly the range (1.0 and
    // 1.0001 against 0.0001) counts as within it; in float both sides round apart.
    [[nodiscard]] static bool Approximately(double v1, double v2, double errorRange = 0.0001);
    // Into [-180, 180]; 180 and -180 stay as they are. Non-finite angles come back unchanged.
    [[nodiscard]] static float WrapAngle(float angle);
};

}  // namespace core
