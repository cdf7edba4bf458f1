/*
 * Fits the panel by turning the safe area, in pixels, into anchors that are fractions of the
 * screen. Each update polls the area again, and LastSafeArea gates the work, so anchors are
 * written only when the area differs from the one last applied.
 */
#include "game/ads/BannerSafeArea.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"

namespace BrindleAds {

void BannerSafeArea::OnCreate() {
    if (GetNode().HasRect())
        Panel = &GetNode();
    else
        engine::Log::Error("BannerSafeArea: {} has no UI rectangle to fit to the safe area", Owner().Name());
    Refresh();
}

void BannerSafeArea::OnUpdate() {
    Refresh();
}

void BannerSafeArea::Refresh() {
    // Without a rectangle, every refresh ends here.
    if (!Panel) return;
    const engine::Rect r = GetSafeArea();
    if (r != LastSafeArea) ApplySafeArea(r);
}

engine::Rect BannerSafeArea::GetSafeArea() const {
    if (!engine::Platform::IsEditor() || Sim != SimDevice::iPhoneX) return engine::Platform::SafeArea();
    const auto width = static_cast<float>(engine::Platform::ScreenWidth());
    const auto height = static_cast<float>(engine::Platform::ScreenHeight());
    // A square screen takes the landscape entry.
    const engine::Rect& share = NSA_iPhoneX[width < height ? 0 : 1];
    return {share.x * width, share.y * height, share.width * width, share.height * height};
}

void BannerSafeArea::ApplySafeArea(engine::Rect r) {
    LastSafeArea = r;
    const int width = engine::Platform::ScreenWidth();
    const int height = engine::Platform::ScreenHeight();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    engine::RectData& rect = Panel->Rect();
    // On a 1125 by 2436 screen, an area with y 102 and height 2202 gives vertical anchors
    // 102/2436, about 0.042, and 2304/2436, about 0.946.
    rect.anchorMin = {r.x / w, r.y / h};
    rect.anchorMax = {(r.x + r.width) / w, (r.y + r.height) / h};
    engine::Log::Info("New safe area applied to {}: x={}, y={}, w={}, h={} on full extents w={}, h={}",
                      Owner().Name(), r.x, r.y, r.width, r.height, width, height);
}

}  // namespace BrindleAds
