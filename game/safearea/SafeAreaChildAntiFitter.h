#pragma once
// Lets a child of a safe-area panel (a full-screen backdrop, a dimmer) reach the real screen edges again on
// the sides its parent fitter moved in. It looks once before its first frame; under a continuous fitter it
// follows it at the end of every frame.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/sequence/Sequence.h"
#include "game/safearea/SafeAreaComponents.h"
#include "game/safearea/SafeAreaFitter.h"

#include <glm/glm.hpp>

namespace Brindle {

class SafeAreaChildAntiFitter : public engine::Component {
public:
    void OnStart() override;
    void OnEnable() override;

private:
    friend void ::RegisterSafeAreaGameComponents();

    bool Initialise();
    engine::Sequence FollowParent();
    void AntiFit();

    SafeAreaFitter::FitMode _antiFitMode = SafeAreaFitter::FIT_MODE_ALL;
    engine::Ref<engine::Node> _trans;
    engine::Ref<SafeAreaFitter> _parentFitter;
    glm::vec2 _originalAnchorMin{0.0f};
    glm::vec2 _originalAnchorMax{0.0f};

    bool m_initialised = false;
    engine::SequenceHandle m_follow;
};

}  // namespace Brindle
