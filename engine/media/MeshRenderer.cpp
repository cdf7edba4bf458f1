/*
 * Keeps the media system's renderer list in step with enabled renderers; disabling also copes when
 * that system is not found.
 */
#include "engine/media/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/media/MediaSystem.h"

namespace engine {

void RendererBase::OnEnable() {
    MediaSystem::Add(Engine::Current().GetSubsystem<MediaSystem>().renderers, this);
}

void RendererBase::OnDisable() {
    if (auto* media = Engine::Current().FindSubsystem<MediaSystem>()) MediaSystem::Remove(media->renderers, this);
}

}  // namespace engine
