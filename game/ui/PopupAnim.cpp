/*
 * Animates a popup through two canvas groups that OnCreate looks up by child name. ShowUis and
 * HideUI follow the same path: block pointer hits, start the enabled tweens, then let FinishAfter
 * unblock and report. If a group is missing its tweens are skipped, but the callback still comes
 * after the full wait.
 */
#include "game/ui/PopupAnim.h"

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace {

engine::Ref<engine::CanvasGroup> GroupOfChild(const engine::Node& node, const char* name) {
    engine::Node* child = node.Find(name);
    engine::CanvasGroup* group = child ? child->Owner().GetComponent<engine::CanvasGroup>() : nullptr;
    // A missing child or group is logged and yields an empty reference, which later code tests
    // for.
    if (!group) engine::Log::Error("PopupAnim on '{}': no child '{}' with a CanvasGroup", node.Owner().Name(), name);
    return engine::Ref<engine::CanvasGroup>(group);
}

}  // namespace

void PopupAnim::OnCreate() {
    ScaleCanvas = GroupOfChild(GetNode(), "UIRoot");
    UnScaleCanvas = GroupOfChild(GetNode(), "UnAnimRoot");
}

void PopupAnim::SetBlocksRaycasts(bool blocks) {
    if (ScaleCanvas) ScaleCanvas->blocksRaycasts = blocks;
    if (UnScaleCanvas) UnScaleCanvas->blocksRaycasts = blocks;
}

void PopupAnim::ShowUis(std::function<void()> OnOver) {
    SetBlocksRaycasts(false);
    if (useScaleEffect && ScaleCanvas) {
        engine::Node& node = ScaleCanvas->GetNode();
        // Starting from zero makes the popup grow from nothing, whatever scale the last hide left.
        node.SetLocalScale(glm::vec3(0.0f));
        engine::Tweens::Scale(node, toScale, scaleAniTime).SetEase(scaleShowType).IgnoreTimeScale();
    }
    if (useAlphaEffect) {
        // Either pointer may be null here, hence the test inside the loop.
        for (engine::CanvasGroup* group : {ScaleCanvas.get(), UnScaleCanvas.get()}) {
            if (!group) continue;
            group->SetAlpha(0.0f);
            engine::Tweens::Fade(*group, 1.0f, alphaAniTime).SetEase(alphaShowType).IgnoreTimeScale();
        }
    }
    FinishAfter(std::move(OnOver));
}

void PopupAnim::HideUI(std::function<void()> OnOver) {
    SetBlocksRaycasts(false);
    // The shrink takes the fade's time, so the popup is gone before the callback's wait is over.
    if (useScaleEffect && ScaleCanvas)
        engine::Tweens::Scale(ScaleCanvas->GetNode(), glm::vec3(0.0f), alphaAniTime)
            .SetEase(scaleHideType)
            .IgnoreTimeScale();
    if (useAlphaEffect) {
        for (engine::CanvasGroup* group : {ScaleCanvas.get(), UnScaleCanvas.get()})
            if (group) engine::Tweens::Fade(*group, 0.0f, alphaAniTime).SetEase(alphaHideType).IgnoreTimeScale();
    }
    FinishAfter(std::move(OnOver));
}

void PopupAnim::FinishAfter(std::function<void()> OnOver) {
    engine::Ref<engine::CanvasGroup> scaled = ScaleCanvas;
    engine::Ref<engine::CanvasGroup> unscaled = UnScaleCanvas;
    // The longer time counts even if its effect is off: the defaults 0.35 and 0.2 wait 0.35
    // seconds.
    engine::Tweens::DelayedCall(std::max(scaleAniTime, alphaAniTime), [scaled, unscaled, OnOver = std::move(OnOver)] {
        // Hits are restored before the callback, so whatever it sets on the groups is not
        // overwritten here.
        if (scaled) scaled->blocksRaycasts = true;
        if (unscaled) unscaled->blocksRaycasts = true;
        // Calling an empty std::function throws, and the default argument is one.
        if (OnOver) OnOver();
    });
}
