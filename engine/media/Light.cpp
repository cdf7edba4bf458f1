/*
 * Keeps the media system's light list in step with which lights are enabled, and gives callers a
 * filtered snapshot of it.
 */
#include "engine/media/Light.h"

#include "engine/core/Engine.h"
#include "engine/media/MediaSystem.h"

namespace engine {

glm::vec3 Light::Direction() const {
    return GetNode().Forward();
}

std::vector<Light*> Light::ActiveLights() {
    std::vector<Light*> all;
    // Without a current engine there is no registry to read, so the answer is an empty list.
    if (!Engine::HasCurrent()) return all;
    if (auto* media = Engine::Current().FindSubsystem<MediaSystem>())
        for (const auto& ref : media->lights)
            if (Light* light = ref.get(); light && light->IsActiveAndEnabled()) all.push_back(light);
    return all;
}

void Light::OnEnable() {
    MediaSystem::Add(Engine::Current().GetSubsystem<MediaSystem>().lights, this);
}

void Light::OnDisable() {
    if (auto* media = Engine::Current().FindSubsystem<MediaSystem>()) MediaSystem::Remove(media->lights, this);
}

}  // namespace engine
