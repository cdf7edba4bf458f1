#include "game/safearea/SafeAreaChildAntiFitter.h"

#include <cmath>

namespace Brindle {

namespace {

// Spans this thin put the edges nowhere sensible; the child keeps its own anchor on that axis.
constexpr float kMinSpan = 1e-6f;

}  // namespace

void SafeAreaChildAntiFitter::OnStart() {
    if (!Initialise()) return;
    m_follow = engine::StartSequence(*this, FollowParent());
}

void SafeAreaChildAntiFitter::OnEnable() {
    // Hiding the object ends the sequence; a popup shown again must follow its continuous parent again.
    if (m_initialised && !m_follow.IsRunning()) m_follow = engine::StartSequence(*this, FollowParent());
}

bool SafeAreaChildAntiFitter::Initialise() {
    if (!GetNode().HasRect()) return false;
    _trans = &GetNode();
    _parentFitter = GetComponentInParent<SafeAreaFitter>();
    if (!_parentFitter) return false;
    _originalAnchorMin = _trans->Rect().anchorMin;
    _originalAnchorMax = _trans->Rect().anchorMax;
    m_initialised = true;
    return true;
}

engine::Sequence SafeAreaChildAntiFitter::FollowParent() {
    if (_parentFitter && _parentFitter->AlreadyRefreshed()) AntiFit();
    co_await engine::WaitEndOfFrame();
    while (_parentFitter && _parentFitter->RefreshIsContinuous()) {
        if (_parentFitter->AlreadyRefreshed()) AntiFit();
        co_await engine::WaitEndOfFrame();
    }
}

void SafeAreaChildAntiFitter::AntiFit() {
    const engine::Node* parentPanel = _parentFitter->Panel();
    if (!_trans || !parentPanel || !parentPanel->RectOrNull()) return;
    using FitMode = SafeAreaFitter::FitMode;
    const SafeAreaFitter& parent = *_parentFitter;
    const glm::vec2 pMin = parentPanel->RectOrNull()->anchorMin;
    const glm::vec2 pMax = parentPanel->RectOrNull()->anchorMax;
    const glm::vec2 span = pMax - pMin;
    // A side goes back to the screen edge only when the parent fitted it and this child wants it back.
    auto stretches = [&](FitMode side, float axisSpan) {
        return HasFlags(_antiFitMode, side) && parent.MatchFitMode(side) && std::abs(axisSpan) > kMinSpan;
    };
    const glm::vec2 anchorMin{stretches(FitMode::Left, span.x) ? -pMin.x / span.x : _originalAnchorMin.x,
                              stretches(FitMode::Bottom, span.y) ? -pMin.y / span.y : _originalAnchorMin.y};
    const glm::vec2 anchorMax{
        stretches(FitMode::Right, span.x) ? (1.0f - pMax.x) / span.x + 1.0f : _originalAnchorMax.x,
        stretches(FitMode::Top, span.y) ? (1.0f - pMax.y) / span.y + 1.0f : _originalAnchorMax.y};
    // Written only on a change, so a continuous parent does not dirty the layout every frame.
    const engine::RectData* current = _trans->RectOrNull();
    if (current->anchorMin == anchorMin && current->anchorMax == anchorMax) return;
    engine::RectData& rect = _trans->Rect();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
}

}  // namespace Brindle
