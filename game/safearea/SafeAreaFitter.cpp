#include "game/safearea/SafeAreaFitter.h"

#include "engine/platform/Platform.h"

namespace Brindle {

bool SafeAreaFitter::RefreshIsContinuous() const {
    return (static_cast<int>(_refreshMode) & static_cast<int>(RefreshFlag::Continuous)) != 0;
}

bool SafeAreaFitter::MatchFitMode(FitMode fitMode) const {
    return HasFlags(_fitMode, fitMode);
}

void SafeAreaFitter::OnCreate() {
    Refresh(RefreshFlag::OnAwake);
}

void SafeAreaFitter::OnStart() {
    Refresh(RefreshFlag::OnStart);
    if (_refreshMode == RefreshMode::AfterStart) engine::StartSequence(*this, RefreshAfterStart());
}

void SafeAreaFitter::OnUpdate() {
    Refresh(RefreshFlag::OnUpdate);
}

engine::Sequence SafeAreaFitter::RefreshAfterStart() {
    co_await engine::WaitEndOfFrame();
    Refresh(RefreshFlag::AfterStart);
}

void SafeAreaFitter::Refresh(RefreshFlag point) {
    // Only the point of the chosen mode acts; OnUpdate serves both update modes.
    if ((static_cast<int>(point) & ~static_cast<int>(_refreshMode)) != 0) return;
    // A failed refresh (no panel yet) is tried again at the next matching point; after one success only
    // continuous mode looks again.
    if (RefreshIsContinuous() || !_alreadyRefreshed) {
        const bool refreshed = RefreshSafeArea();
        _alreadyRefreshed = _alreadyRefreshed || refreshed;
    }
}

bool SafeAreaFitter::RefreshSafeArea() {
    if (!_panel && GetNode().HasRect()) _panel = &GetNode();
    if (!_panel) return false;
    const engine::Rect safe = engine::Platform::SafeArea();
    if (safe != _lastSafeArea || _fitMode != _lastFitMode) {
        FitSafeArea(safe);
        _lastSafeArea = safe;
        _lastFitMode = _fitMode;
    }
    return true;
}

void SafeAreaFitter::FitSafeArea(const engine::Rect& safe) {
    engine::RectData& rect = _panel->Rect();
    // The designer's anchors are taken once, so later fits start from them on the sides left alone.
    if (!_alreadyRefreshed) {
        _originalAnchorMin = rect.anchorMin;
        _originalAnchorMax = rect.anchorMax;
    }
    const auto width = static_cast<float>(engine::Platform::ScreenWidth());
    const auto height = static_cast<float>(engine::Platform::ScreenHeight());
    const glm::vec2 anchorMin{HasFlags(_fitMode, FitMode::Left) ? safe.x / width : _originalAnchorMin.x,
                              HasFlags(_fitMode, FitMode::Bottom) ? safe.y / height : _originalAnchorMin.y};
    const glm::vec2 anchorMax{HasFlags(_fitMode, FitMode::Right) ? safe.xMax() / width : _originalAnchorMax.x,
                              HasFlags(_fitMode, FitMode::Top) ? safe.yMax() / height : _originalAnchorMax.y};
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
}

}  // namespace Brindle
