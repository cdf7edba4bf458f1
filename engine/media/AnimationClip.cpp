#include "engine/media/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AnimationClip::RecalculateLength() {
    m_length = 0.0f;
    for (AnimationChannel& channel : channels) {
        if (!channel.times.empty()) m_length = std::max(m_length, channel.times.back());
        const size_t count = std::min(channel.times.size(), channel.values.size());
        const auto first = channel.values.begin();
        channel.held = count > 0 && std::all_of(first, first + static_cast<std::ptrdiff_t>(count),
                                                [&](const glm::vec4& v) { return v == channel.values.front(); });
    }
}

namespace {

// The cosine of the half angle between two rotation keys (a turn of about 2.6 degrees) above which they
// interpolate as a normalised lerp.
constexpr float kNearKeys = 0.99975f;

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
    if (count == 0) return channel.target == ChannelTarget::Rotation ? glm::vec4(0, 0, 0, 1) : glm::vec4(0.0f);
    if (count == 1 || channel.held || time <= channel.times.front()) return channel.values.front();
    if (time >= channel.times[count - 1]) return channel.values[count - 1];

    // The segment is [next - 1, next].
    const size_t next = NextKey(channel.times, count, time, cursor);
    cursor = next;
    const size_t prev = next - 1;
    const glm::vec4& a = channel.values[prev];
    const glm::vec4& b = channel.values[next];
    // A segment between two equal keys holds still: its value is the key's, with nothing to interpolate.
    if (channel.interpolation == KeyInterpolation::Step || a == b) return a;

    const float t0 = channel.times[prev], t1 = channel.times[next];
    const float t = t1 > t0 ? (time - t0) / (t1 - t0) : 0.0f;
    if (channel.target != ChannelTarget::Rotation) return glm::mix(a, b, t);
    const glm::quat qa(a.w, a.x, a.y, a.z);
    const glm::quat qb(b.w, b.x, b.y, b.z);
    const float cosine = glm::dot(qa, qb);
    const glm::quat to = cosine < 0.0f ? -qb : qb;
    // Keys a frame or two apart turn by a degree or so: there a normalised lerp is the slerp to within 2e-5
    // degrees, without its arc cosine and three sines.
    const glm::quat q =
        std::abs(cosine) > kNearKeys ? glm::normalize(qa * (1.0f - t) + to * t) : glm::normalize(glm::slerp(qa, to, t));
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
