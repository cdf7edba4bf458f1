#pragma once
// The strip behind the publisher's banner advert: sized from the SDK's banner status event, so the game's own
// UI never shows through around the banner. One controller lives for the whole run; the last banner height
// is remembered, so a controller made later starts with the strip already sized.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine::sdk {
class PublisherSdk;
}

class BannerBackgroundController : public engine::Component {
public:
    // The strip's scene object (set in the scene).
    engine::Ref<engine::SceneObject> backgroundImage;
    // The strip's UI rectangle, looked up at set-up.
    engine::Ref<engine::Node> backgroundRect;
    // The last banner height received, for the whole run.
    static inline int backgroundLastHeight = 0;
    static inline engine::Ref<BannerBackgroundController> Instance;

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Setup();
    void ShowBannersBackground(int adHeight);

    // The SDK the handler was added to, and its token there.
    engine::sdk::PublisherSdk* m_sdk = nullptr;
    engine::EventToken m_bannerToken = 0;
};
