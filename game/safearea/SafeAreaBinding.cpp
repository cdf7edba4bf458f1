#include "game/safearea/SafeAreaBinding.h"

#include "engine/platform/Platform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Brindle {

namespace {

// Equal up to float rounding: a millionth of the larger value, or a few of the smallest floats near zero.
bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), FLT_TRUE_MIN * 8.0f);
}

}  // namespace

std::unique_ptr<SafeAreaDebugSettingData> SafeAreaDebugSettingData::m_instacne;

engine::Rect SafeAreaBinding::SafeArea() {
    return engine::Platform::SafeArea();
}

bool SafeAreaBinding::IsSafeAreaInserts() {
    const engine::Rect safe = SafeArea();
    const auto width = static_cast<float>(engine::Platform::ScreenWidth());
    const auto height = static_cast<float>(engine::Platform::ScreenHeight());
    const bool wholeScreen = Approximately(safe.x, 0.0f) && Approximately(safe.y, 0.0f) &&
                             Approximately(safe.width, width) && Approximately(safe.height, height);
    return !wholeScreen;
}

SafeAreaDebugSettingData& SafeAreaDebugSettingData::Instance() {
    if (!m_instacne) m_instacne = std::make_unique<SafeAreaDebugSettingData>();
    return *m_instacne;
}

}  // namespace Brindle
