// Frame times over a run: the mean, the worst and the percentiles the benchmarks print.
#include "engine/render/FrameTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::testing {
namespace {

using namespace std::chrono_literals;

// The first tick only sets the starting point, so n durations need n + 1 ticks and give n frames.
// The time points are made up from zero, which keeps the results independent of the machine's
// speed.
FrameTimer Timed(const std::vector<FrameTimer::Clock::duration>& frames) {
    FrameTimer timer;
    FrameTimer::Clock::time_point now{};
    timer.Tick(now);
    for (const auto& frame : frames) timer.Tick(now += frame);
    return timer;
}

TEST(FrameTimer, MeanWorstAndPercentilesOfTheFramesSoFar) {
    // 98 frames of 2 ms, one of 9 ms and one hitch of 40 ms.
    std::vector<FrameTimer::Clock::duration> frames(98, 2ms);
    frames.push_back(9ms);
    frames.push_back(40ms);
    const FrameTimer timer = Timed(frames);
    EXPECT_EQ(timer.Frames(), 100);
    EXPECT_NEAR(timer.MeanSeconds(), (98 * 0.002 + 0.009 + 0.040) / 100, 1e-6);
    EXPECT_NEAR(timer.WorstSeconds(), 0.040f, 1e-6f);
    struct Case {
        double fraction;
        float atMost;  // seconds, to the 0.1 ms step above
    };
    // In ascending order the 2 ms frames take ranks 1 to 98, so 0.98 still lands on 2 ms, 0.99 on
    // the 9 ms frame and 1.0 on the hitch. The lower bound leaves room for one 0.1 ms step.
    for (const Case c : {Case{0.5, 0.0021f}, Case{0.98, 0.0021f}, Case{0.99, 0.0091f}, Case{1.0, 0.040f}}) {
        SCOPED_TRACE(c.fraction);
        EXPECT_GE(timer.PercentileSeconds(c.fraction), c.atMost - 0.00011f);
        EXPECT_LE(timer.PercentileSeconds(c.fraction), c.atMost + 1e-6f);
    }
    EXPECT_EQ(timer.FramesTakingAtLeast(1.0f / 60.0f), 1);
    // The limit is inclusive: the 9 ms frame counts together with the 40 ms one.
    EXPECT_EQ(timer.FramesTakingAtLeast(0.009f), 2);
    EXPECT_EQ(timer.FramesTakingAtLeast(0.0f), 100);
}

TEST(FrameTimer, FramesPastTheHistogramStillGiveTheirWorst) {
    const FrameTimer timer = Timed({1ms, 900ms, 2s});
    EXPECT_NEAR(timer.WorstSeconds(), 2.0f, 1e-5f);
    EXPECT_NEAR(timer.PercentileSeconds(0.99), 2.0f, 1e-5f);
    // A fraction of 0.3 of three frames is 0.9 of a frame, which rounds up to the shortest. The
    // tolerance accepts 0.99 to 1.11 ms.
    EXPECT_NEAR(timer.PercentileSeconds(0.3), 0.00105f, 0.00006f);  // the 1 ms frame
    EXPECT_EQ(timer.FramesTakingAtLeast(1.0f / 60.0f), 2);
}

TEST(FrameTimer, NothingTimedBeforeTheSecondTick) {
    // One tick and no frames: the mean must come out as 0 and not as a division by zero.
    const FrameTimer timer = Timed({});
    EXPECT_EQ(timer.Frames(), 0);
    EXPECT_EQ(timer.MeanSeconds(), 0.0);
    EXPECT_EQ(timer.PercentileSeconds(0.99), 0.0f);
}

}  // namespace
}  // namespace engine::testing
