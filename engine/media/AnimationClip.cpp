/*
 * Evaluates keyframed channels at a given time and writes the results into the local poses of
 * nodes. ResolveTargets turns node paths into pointers, Apply clamps the time and goes through the
 * channels, and SampleChannel finds the surrounding keys with NextKey and blends them. Targets and
 * cursors match channels by index, so targets must be resolved again after the channel list
 * changes.
 */
#include "engine/media/AnimationClip.h"

#include <algorithm>

namespace engine {

// Looks only at each channel's last key, which relies on increasing times. Call it after changing
// keys: Apply clamps to the stored length, so a length still at 0 poses everything at time 0.
void AnimationClip::RecalculateLength() {
    m_length = 0.0f;
    for (const AnimationChannel& channel : channels)
        if (!channel.times.empty()) m_length = std::max(m_length, channel.times.back());
}

namespace {

// The first key after `time`, for times[0] < time < times[count - 1]: the key `hint` or the one after it when
// either is right (the next frame of a clip played forward), else a binary search.
size_t NextKey(const std::vector<float>& times, size_t count, float time, size_t hint) {
    // Starting at 1 keeps next - 1 valid. A hint of 5 tries the segments 4 to 5 and 5 to 6 before
    // the search.
    for (size_t next = std::max<size_t>(hint, 1); next < count && next <= hint + 1; ++next)
        if (times[next - 1] <= time && time < times[next]) return next;
    const auto begin = times.begin();
    return static_cast<size_t>(std::upper_bound(begin, begin + static_cast<std::ptrdiff_t>(count), time) - begin);
}

}  // namespace

glm::vec4 AnimationClip::SampleChannel(const AnimationChannel& channel, float time) {
    size_t cursor = 0;
    return SampleChannel(channel, time, cursor);
}

glm::vec4 AnimationClip::SampleChannel(const AnimationChannel& channel, float time, size_t& cursor) {
    const size_t count = std::min(channel.times.size(), channel.values.size());
    // A rotation without keys gives the identity quaternion, since four zeros are not a rotation.
    if (count == 0) return channel.target == ChannelTarget::Rotation ? glm::vec4(0, 0, 0, 1) : glm::vec4(0.0f);
    if (count == 1 || time <= channel.times.front()) return channel.values.front();
    // The early returns leave the cursor alone and establish the range NextKey requires.
    if (time >= channel.times[count - 1]) return channel.values[count - 1];

    // The segment is [next - 1, next].
    const size_t next = NextKey(channel.times, count, time, cursor);
    cursor = next;
    const size_t prev = next - 1;
    if (channel.interpolation == KeyInterpolation::Step) return channel.values[prev];

    const float t0 = channel.times[prev], t1 = channel.times[next];
    // Keys at 1.0 and 3.0 sampled at 1.5 give t = 0.25.
    const float t = t1 > t0 ? (time - t0) / (t1 - t0) : 0.0f;
    const glm::vec4& a = channel.values[prev];
    const glm::vec4& b = channel.values[next];
    if (channel.target != ChannelTarget::Rotation) return glm::mix(a, b, t);
    const glm::quat qa(a.w, a.x, a.y, a.z);
    const glm::quat qb(b.w, b.x, b.y, b.z);
    // q and -q are the same rotation; flipping one when the dot product is negative blends along
    // the shorter arc.
    const glm::quat q = glm::normalize(glm::slerp(qa, glm::dot(qa, qb) < 0.0f ? -qb : qb, t));
    return {q.x, q.y, q.z, q.w};
}

std::vector<Node*> AnimationClip::ResolveTargets(Node& root) const {
    std::vector<Node*> targets;
    targets.reserve(channels.size());
    for (const AnimationChannel& channel : channels)
        targets.push_back(channel.nodePath.empty() ? &root : root.Find(channel.nodePath));
    return targets;
}

void AnimationClip::Apply(const std::vector<Node*>& targets, float time) const {
    std::vector<size_t> cursors;
    Apply(targets, time, cursors);
}

void AnimationClip::Apply(const std::vector<Node*>& targets, float time, std::vector<size_t>& cursors) const {
    time = std::clamp(time, 0.0f, m_length);
    const size_t count = std::min(targets.size(), channels.size());
    cursors.resize(channels.size());
    for (size_t i = 0; i < count; ++i) {
        Node* node = targets[i];
        if (!node) continue;
        const AnimationChannel& channel = channels[i];
        const glm::vec4 v = SampleChannel(channel, time, cursors[i]);
        switch (channel.target) {
            case ChannelTarget::Translation:
                node->SetLocalPosition(glm::vec3(v));
                break;
            case ChannelTarget::Rotation:
                // SetLocalRotation normalises.
                node->SetLocalRotation(glm::quat(v.w, v.x, v.y, v.z));
                break;
            case ChannelTarget::Scale:
                node->SetLocalScale(glm::vec3(v));
                break;
        }
    }
}

void AnimationClip::Sample(Node& root, float time) const {
    Apply(ResolveTargets(root), time);
}

}  // namespace engine
