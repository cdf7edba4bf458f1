#pragma once
// Two questions about the screen's safe area, for whoever shows UI: where it is, and whether it cuts into the
// screen at all.
#include "engine/core/Geometry.h"

#include <memory>

namespace Brindle {

class SafeAreaBinding {
public:
    // The screen's safe area in pixels (x from the left, y from the bottom).
    [[nodiscard]] static engine::Rect SafeArea();
    // False when the safe area is (about) the whole screen; true when a notch or a rounded corner takes a part.
    [[nodiscard]] static bool IsSafeAreaInserts();
};

// Debug switches for the safe area; there are none yet, the record only holds the place.
class SafeAreaDebugSettingData {
public:
    [[nodiscard]] static SafeAreaDebugSettingData& Instance();

private:
    static std::unique_ptr<SafeAreaDebugSettingData> m_instacne;
};

}  // namespace Brindle
