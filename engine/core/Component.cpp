/*
 * Forwards name and node lookups to the owning object and turns changes of the enabled flag into
 * OnEnable or OnDisable.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"

namespace engine {

Node& Component::GetNode() const {
    return m_owner->GetNode();
}

const std::string& Component::Name() const {
    return m_owner->Name();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Before creation or on an inactive object only the flag changes; DeliverActivation reads it
    // when the object activates.
    if (!m_owner || m_owner->IsPrototype() || !m_created || !m_owner->ActiveInHierarchy()) return;
    Engine& engine = Engine::Current();
    if (enabled)
        engine.DeliverEnable(*this);
    else
        engine.DeliverDisable(*this);
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_owner && m_owner->ActiveInHierarchy();
}

}  // namespace engine
