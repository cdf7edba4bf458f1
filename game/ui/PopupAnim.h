#pragma once
// Opens and closes a popup: the child "UIRoot" pops in scale and fades, the child "UnAnimRoot" only fades.
// Neither takes pointer hits while it animates; the callback runs once both may be touched again. Hiding
// or deactivating the popup is the callback's job.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/ui/CanvasGroup.h"

#include <glm/glm.hpp>

#include <functional>

void RegisterUiGameComponents();

class PopupAnim : public engine::Component {
public:
    void OnCreate() override;

    void ShowUis(std::function<void()> OnOver = nullptr);
    void HideUI(std::function<void()> OnOver = nullptr);

private:
    friend void RegisterUiGameComponents();

    void SetBlocksRaycasts(bool blocks);
    void FinishAfter(std::function<void()> OnOver);

    engine::Ref<engine::CanvasGroup> ScaleCanvas;
    engine::Ref<engine::CanvasGroup> UnScaleCanvas;
    bool useAlphaEffect = true;
    float alphaAniTime = 0.2f;
    engine::Ease alphaShowType = engine::Ease::InQuad;
    engine::Ease alphaHideType = engine::Ease::OutQuad;
    bool useScaleEffect = true;
    float scaleAniTime = 0.35f;
    engine::Ease scaleShowType = engine::Ease::OutBack;
    engine::Ease scaleHideType = engine::Ease::InBack;
    glm::vec3 toScale{1.0f};
};
