#include "game/ads/BannerBackgroundController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/PublisherSdk.h"

void BannerBackgroundController::OnCreate() {
    if (Instance) {
        engine::Engine::Current().Destroy(&Owner());
        return;
    }
    Instance = this;
    engine::Engine::Current().MarkSurvivesSceneChange(Owner());
    Setup();
}

void BannerBackgroundController::Setup() {
    engine::Log::Info("Background Controller :: Setup begin");
    if (backgroundImage && backgroundImage->GetNode().HasRect())
        backgroundRect = &backgroundImage->GetNode();
    else
        engine::Log::Error("Background Controller :: {} has no strip with a UI rectangle to size", Owner().Name());

    // The handler holds the controller by handle: an SDK swapped out before we could unsubscribe calls nothing.
    m_sdk = &engine::sdk::Current();
    m_bannerToken = m_sdk->BannerStatusChanged.Add([self = engine::Ref<BannerBackgroundController>(this)](int height) {
        if (self) self->ShowBannersBackground(height);
    });
    engine::Log::Info("Background Controller :: banner status event registered");

    if (backgroundLastHeight > 0) {
        engine::Log::Info("Background Controller :: last height {}", backgroundLastHeight);
        ShowBannersBackground(backgroundLastHeight);
    }
    if (engine::Platform::IsEditor()) {
        engine::Log::Info("Background Controller :: in the editor, the strip shows with no banner");
        ShowBannersBackground(0);
    }
    engine::Log::Info("Background Controller :: Setup end");
}

void BannerBackgroundController::ShowBannersBackground(int adHeight) {
    backgroundLastHeight = adHeight;
    engine::Log::Info("ShowBannersBackground:: Banner Height:: {}", adHeight);
    // The strip reaches 10 units below the screen edge and 10 above the banner, so no seam shows at either.
    const int h = adHeight > 0 ? adHeight + 20 : 0;
    if (backgroundRect) {
        engine::RectData& rect = backgroundRect->Rect();
        rect.sizeDelta.y = static_cast<float>(h);
        rect.anchoredPosition.y = h > 0 ? static_cast<float>(h) * 0.5f - 10.0f : 0.0f;
    }
    engine::Log::Info("ShowBannersBackground:: Banner Height:: {}", h);
    if (backgroundImage) backgroundImage->SetActive(true);
}

void BannerBackgroundController::OnDestroy() {
    // Only the SDK still current is known to be alive; any other holds a handler that now calls nothing.
    if (m_sdk && engine::sdk::HasCurrent() && &engine::sdk::Current() == m_sdk)
        m_sdk->BannerStatusChanged.Remove(m_bannerToken);
    m_sdk = nullptr;
    if (Instance.get() == this) Instance = nullptr;
    engine::Log::Info("Background Controller :: banner status event unregistered");
}
