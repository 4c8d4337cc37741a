/*
 * Tests AttemptLimiter at fixed time points: a key is refused after its allowance until its window
 * ends, with the wait rounded up to whole seconds; clear forgets a key; and a record after the
 * window starts a new count.
 */
#include "attempt_limiter.hpp"

#include <gtest/gtest.h>

namespace tidewell::server {
namespace {

using namespace std::chrono_literals;

TEST(AttemptLimiter, RefusesAfterTheAllowanceUntilTheWindowEnds) {
    AttemptLimiter limiter(3, 60s);
    const auto start = AttemptLimiter::Clock::time_point{} + 1000s;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(limiter.blocked_for("k", start)) << i;
        limiter.record("k", start);
    }
    // Three records fill the allowance of 3; at 500ms, 59.5s remain and round up to 60s.
    EXPECT_EQ(limiter.blocked_for("k", start + 500ms), 60s); // rounded up
    EXPECT_EQ(limiter.blocked_for("k", start + 59s), 1s);
    EXPECT_FALSE(limiter.blocked_for("other", start));
    EXPECT_FALSE(limiter.blocked_for("k", start + 60s));
}

TEST(AttemptLimiter, ClearForgetsAKey) {
    AttemptLimiter limiter(1, 60s);
    const auto now = AttemptLimiter::Clock::time_point{} + 10s;
    limiter.record("k", now);
    EXPECT_TRUE(limiter.blocked_for("k", now));
    limiter.clear("k");
    EXPECT_FALSE(limiter.blocked_for("k", now));
}

TEST(AttemptLimiter, ANewWindowStartsCountingAfresh) {
    AttemptLimiter limiter(2, 10s);
    const auto start = AttemptLimiter::Clock::time_point{} + 10s;
    limiter.record("k", start);
    limiter.record("k", start);
    // At start+11s the 10s window is over, so this record starts a new count of 1; the record at
    // +12s makes 2 and blocks.
    limiter.record("k", start + 11s); // the old window is over
    EXPECT_FALSE(limiter.blocked_for("k", start + 12s));
    limiter.record("k", start + 12s);
    EXPECT_TRUE(limiter.blocked_for("k", start + 13s));
}

} // namespace
} // namespace tidewell::server
