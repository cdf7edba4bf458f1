#pragma once
// Fits its own UI panel to the screen's safe area on all four sides, again whenever the safe area changes (a
// rotation). In the development editor it can stand in for one notched phone.
#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

#include <array>

namespace BrindleAds {

class BannerSafeArea : public engine::Component {
public:
    enum class SimDevice { None = 0, iPhoneX = 1 };

    // Its own UI rectangle, looked up when the component is created.
    engine::Ref<engine::Node> Panel;
    // The safe area last applied, in pixels.
    engine::Rect LastSafeArea;
    // The phone the editor stands in for.
    static inline SimDevice Sim = SimDevice::None;
    // The iPhone X's safe area as shares of its screen: portrait, then landscape.
    static constexpr std::array<engine::Rect, 2> NSA_iPhoneX{
        engine::Rect{0.0f, 102.0f / 2436.0f, 1.0f, 2202.0f / 2436.0f},
        engine::Rect{132.0f / 2436.0f, 63.0f / 1125.0f, 2172.0f / 2436.0f, 1062.0f / 1125.0f}};

    void OnCreate() override;
    void OnUpdate() override;

private:
    void Refresh();
    [[nodiscard]] engine::Rect GetSafeArea() const;
    void ApplySafeArea(engine::Rect r);
};

}  // namespace BrindleAds
