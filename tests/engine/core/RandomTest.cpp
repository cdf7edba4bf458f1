/*
 * Checks that reseeding the shared generator repeats its integer sequence, and that integer and
 * float ranges keep to their bounds.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace engine;

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(1, 5));
    Random::Seed(42);
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        const int v = Random::Range(1, 5);
        EXPECT_EQ(v, first[static_cast<size_t>(i)]);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4})) << "max is exclusive and every value turns up";
    // An empty range gives back its minimum.
    EXPECT_EQ(Random::Range(3, 3), 3);
    for (int i = 0; i < 200; ++i) {
        // Unlike the integer range, the upper bound is accepted here.
        const float f = Random::Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
}
