// Sampling a clip frame after frame remembers where the last sample fell; that memory must never change a value.
#include "engine/media/AnimationClip.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <limits>
#include <random>
#include <vector>

using namespace engine;

namespace {

AnimationChannel Channel(ChannelTarget target, KeyInterpolation interpolation) {
    AnimationChannel channel;
    channel.target = target;
    channel.interpolation = interpolation;
    // Two keys at 0.5 s (a jump), uneven gaps, a long last segment.
    channel.times = {0.0f, 0.25f, 0.5f, 0.5f, 0.6f, 1.0f, 2.0f};
    for (size_t k = 0; k < channel.times.size(); ++k) {
        const float f = static_cast<float>(k);
        if (target == ChannelTarget::Rotation) {
            const glm::quat q = glm::angleAxis(0.7f * f, glm::normalize(glm::vec3(1.0f, f, 2.0f)));
            channel.values.emplace_back(q.x, q.y, q.z, q.w);
        } else {
            channel.values.emplace_back(f, -2.0f * f, f * f, 0.0f);
        }
    }
    return channel;
}

}  // namespace

TEST(AnimationClipSampling, TheRememberedKeyNeverChangesAValue) {
    const AnimationChannel channels[] = {
        Channel(ChannelTarget::Rotation, KeyInterpolation::Linear),
        Channel(ChannelTarget::Translation, KeyInterpolation::Linear),
        Channel(ChannelTarget::Scale, KeyInterpolation::Step),
    };
    // Forward at 60 frames a second past both ends, backward, a loop's wrap, then anywhere.
    std::vector<float> times;
    for (float t = -0.1f; t < 2.2f; t += 1.0f / 60.0f) times.push_back(t);
    for (float t = 2.1f; t > -0.1f; t -= 0.07f) times.push_back(t);
    times.insert(times.end(), {0.5f, 0.49999f, 0.5f, 0.50001f, 1.99f, 0.01f, 0.6f, 0.6f, 1.0f});
    std::mt19937 random(3);
    for (int i = 0; i < 200; ++i) times.push_back(std::uniform_real_distribution<float>(-0.5f, 2.5f)(random));

    for (const AnimationChannel& channel : channels) {
        SCOPED_TRACE(static_cast<int>(channel.target));
        size_t carried = 0;
        for (const float t : times) {
            SCOPED_TRACE(t);
            size_t searchFirst = std::numeric_limits<size_t>::max();  // no usable guess: a search from scratch
            size_t stale = static_cast<size_t>(random() % 12);        // a guess from another clip or none at all
            const glm::vec4 expected = AnimationClip::SampleChannel(channel, t, searchFirst);
            const glm::vec4 withCarried = AnimationClip::SampleChannel(channel, t, carried);
            const glm::vec4 withStale = AnimationClip::SampleChannel(channel, t, stale);
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(withCarried[c], expected[c]);
                EXPECT_EQ(withStale[c], expected[c]);
            }
        }
    }
}

// Keys at the same time: the later key holds from that time on, whichever way the clip got there.
TEST(AnimationClipSampling, TwoKeysAtOneTimeJumpToTheLaterOne) {
    const AnimationChannel channel = Channel(ChannelTarget::Translation, KeyInterpolation::Linear);
    size_t cursor = 0;
    for (const float t : {0.3f, 0.5f, 0.1f, 0.5f})
        EXPECT_FLOAT_EQ(AnimationClip::SampleChannel(channel, t, cursor).x, t == 0.5f ? 3.0f : t / 0.25f) << "at " << t;
}
