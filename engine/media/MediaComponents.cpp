/*
 * Binds the media components' public members to the keys that scene and template files use for
 * them, and lets a model file serve as an instance source. The enum and record tables supply the
 * names for member types that are not plain values. Registration goes from base to derived: the
 * drawable fields, then the shared renderer fields, then the concrete renderers that inherit them.
 * The strings are part of the file format, so renaming one changes which keys files can use.
 */
#include "engine/media/MediaComponents.h"

#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/MediaFields.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/Model.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/resources/ComponentFields.h"
#include "engine/resources/InstanceSource.h"

#include <array>
#include <tuple>
#include <utility>

namespace engine {

// These specialisations stand before RegisterMediaComponents because C++ wants a template
// specialised before the first use that would instantiate it.
template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::array values{std::pair{CameraClearFlags::SolidColor, "SolidColor"},
                                       std::pair{CameraClearFlags::Depth, "Depth"},
                                       std::pair{CameraClearFlags::Nothing, "Nothing"}};
};
template <>
struct EnumNames<LightType> {
    static constexpr std::array values{std::pair{LightType::Directional, "Directional"}};
};
template <>
struct EnumNames<ParticleSpace> {
    static constexpr std::array values{std::pair{ParticleSpace::Local, "Local"},
                                       std::pair{ParticleSpace::World, "World"}};
};
// Gives each entry of an emitter's bursts list its two keys.
template <>
struct RecordFields<ParticleBurst> {
    static constexpr auto fields =
        std::tuple{RecordField{"time", &ParticleBurst::time}, RecordField{"count", &ParticleBurst::count}};
};

void RegisterMediaComponents() {
    // Scenes and templates can place a model as a nested instance, or root a template at one.
    InstanceSources::Register("model", {".glb", ".gltf"}, [](std::string_view path) -> std::optional<InstanceSource> {
        auto model = Resources::Load<Model>(path);
        // A model that does not load yields nullopt, so no source with a null root is ever built.
        if (!model) return std::nullopt;
        // The shared pointer goes along with the root's address because that address points into
        // the model's own tree.
        return InstanceSource{model, &model->Root()};
    });

    ComponentFields<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("designAspect", &Camera::designAspect)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("rect", &Camera::rect);

    ComponentFields<Light>("Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity);

    // The layer name goes through its setter and getter, while the order is a plain member that is
    // written directly.
    ComponentFields<Drawable>("Drawable")
        .Property("sortingLayerName", &Drawable::SetSortingLayerName, &Drawable::SortingLayerName)
        .Field("sortingOrder", &Drawable::sortingOrder);
    // RendererBase is abstract and registered so that both mesh renderers can inherit its material
    // list together with the two sorting fields.
    ComponentFields<RendererBase>("Renderer")
        .Inherit<Drawable>()
        .Field("sharedMaterials", &RendererBase::sharedMaterials);
    ComponentFields<MeshRenderer>("MeshRenderer")
        .Inherit<RendererBase>()
        .Field("sharedMesh", &MeshRenderer::sharedMesh);

    // The bones and rootBone fields refer to nodes. They must be registered for a copy of the
    // object to be pointed at its own skeleton.
    ComponentFields<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Inherit<RendererBase>()
        .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone)
        .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);

    // Inherits from Drawable directly, so an emitter has the sorting keys but no sharedMaterials;
    // it names a sprite instead.
    ComponentFields<ParticleEmitter>("ParticleEmitter")
        .Inherit<Drawable>()
        .Field("duration", &ParticleEmitter::duration)
        .Field("looping", &ParticleEmitter::looping)
        .Field("playOnAwake", &ParticleEmitter::playOnAwake)
        .Field("emissionRate", &ParticleEmitter::emissionRate)
        .Field("bursts", &ParticleEmitter::bursts)
        .Field("startLifetime", &ParticleEmitter::startLifetime)
        .Field("startSpeed", &ParticleEmitter::startSpeed)
        .Field("startSize", &ParticleEmitter::startSize)
        .Field("startColor", &ParticleEmitter::startColor)
        .Field("fadeOverLifetime", &ParticleEmitter::fadeOverLifetime)
        .Field("endAlpha", &ParticleEmitter::endAlpha)
        .Field("direction", &ParticleEmitter::direction)
        .Field("spreadAngle", &ParticleEmitter::spreadAngle)
        .Field("shapeRadius", &ParticleEmitter::shapeRadius)
        .Field("gravity", &ParticleEmitter::gravity)
        .Field("maxParticles", &ParticleEmitter::maxParticles)
        .Field("simulationSpace", &ParticleEmitter::simulationSpace)
        .Field("sprite", &ParticleEmitter::sprite)
        .Field("randomSeed", &ParticleEmitter::randomSeed);
}

}  // namespace engine
