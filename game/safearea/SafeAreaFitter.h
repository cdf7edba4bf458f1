#pragma once
// Moves a UI panel's anchors so that it covers the screen's safe area on the sides it is told to fit (the HUD
// keeps clear of notches and rounded corners). Set up entirely in the scene: when to fit and which sides.
// The panel's parent is taken to span the whole screen.
#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/sequence/Sequence.h"
#include "game/safearea/SafeAreaComponents.h"

#include <glm/glm.hpp>

namespace Brindle {

class SafeAreaFitter : public engine::Component {
public:
    // Sides that follow the safe area (flags).
    enum class FitMode : int { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    static constexpr FitMode FIT_MODE_ALL = static_cast<FitMode>(15);

    // The points at which a fit may happen, and whether it goes on after the first one (flags).
    enum class RefreshFlag : int {
        Once = 0,
        Continuous = 1,
        OnAwake = 256,
        OnStart = 512,
        AfterStart = 1024,
        OnUpdate = 2048
    };
    // The one mode a scene picks, made of the flags above.
    enum class RefreshMode : int {
        OnAwake = 256,
        OnStart = 512,
        AfterStart = 1024,
        OnUpdateOnce = 2048,
        OnUpdateContinuously = 2049
    };

    [[nodiscard]] bool AlreadyRefreshed() const { return _alreadyRefreshed; }
    [[nodiscard]] bool RefreshIsContinuous() const;
    [[nodiscard]] engine::Node* Panel() const { return _panel.get(); }
    [[nodiscard]] FitMode GetFitMode() const { return _fitMode; }
    // True when every side of `fitMode` is one this fitter fits.
    [[nodiscard]] bool MatchFitMode(FitMode fitMode) const;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    friend void ::RegisterSafeAreaGameComponents();

    void Refresh(RefreshFlag point);
    bool RefreshSafeArea();
    void FitSafeArea(const engine::Rect& safe);
    engine::Sequence RefreshAfterStart();

    RefreshMode _refreshMode = RefreshMode::OnStart;
    bool _alreadyRefreshed = false;
    FitMode _fitMode = FIT_MODE_ALL;
    FitMode _lastFitMode = static_cast<FitMode>(0);
    glm::vec2 _originalAnchorMin{0.0f};
    glm::vec2 _originalAnchorMax{0.0f};
    engine::Ref<engine::Node> _panel;
    engine::Rect _lastSafeArea;
};

// Whether `flags` holds every bit of `flag`.
[[nodiscard]] constexpr bool HasFlags(SafeAreaFitter::FitMode flags, SafeAreaFitter::FitMode flag) {
    return (static_cast<int>(flags) & static_cast<int>(flag)) == static_cast<int>(flag);
}

}  // namespace Brindle
