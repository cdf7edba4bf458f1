#pragma once
// Keyframed node poses over time: per node path, translation, rotation and scale channels.
//
// Node paths are relative to the root the clip is played on (the model's root): "Bip001/Bip001 Pelvis".
// Sampling sets the local pose of the nodes it finds; missing nodes are skipped.
#include "engine/core/Node.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class ChannelTarget { Translation, Rotation, Scale };
enum class KeyInterpolation { Linear, Step };

struct AnimationChannel {
    std::string nodePath;
    ChannelTarget target = ChannelTarget::Translation;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<float> times;  // seconds, increasing
    // xyz for translation and scale; a quaternion as (x, y, z, w) for rotation.
    std::vector<glm::vec4> values;
    // Every key holds the same value (set by AnimationClip::RecalculateLength): sampling returns it as it stands.
    // Generated clips keep most bones still, and a still bone costs no key search and no interpolation.
    bool held = false;
};

class AnimationClip {
public:
    std::string name;
    std::vector<AnimationChannel> channels;

    // The time of the last key of any channel.
    [[nodiscard]] float Length() const { return m_length; }
    // The length, and which channels hold one value throughout: call once the channels are filled in.
    void RecalculateLength();

    // A channel's value at `time` (clamped to its keys): a vec3 in xyz, or a quaternion (x, y, z, w).
    [[nodiscard]] static glm::vec4 SampleChannel(const AnimationChannel& channel, float time);
    // The same, where `cursor` remembers which keys the last call used, so a clip played forward finds its keys
    // without a search. Any value is safe to pass: it is only checked as a first guess.
    [[nodiscard]] static glm::vec4 SampleChannel(const AnimationChannel& channel, float time, size_t& cursor);

    // The nodes of each channel under `root`, in channel order (nullptr where none matches).
    [[nodiscard]] std::vector<Node*> ResolveTargets(Node& root) const;
    // Poses the given targets (from ResolveTargets) at `time`, clamped to [0, Length()].
    void Apply(const std::vector<Node*>& targets, float time) const;
    // The same with a cursor per channel (see SampleChannel), for a caller that samples the clip every frame.
    void Apply(const std::vector<Node*>& targets, float time, std::vector<size_t>& cursors) const;
    // ResolveTargets and Apply in one.
    void Sample(Node& root, float time) const;

private:
    float m_length = 0.0f;
};

}  // namespace engine
