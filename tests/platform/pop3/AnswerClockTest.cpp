// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/AnswerClock.h"

#include <gtest/gtest.h>
#include <vector>

using nuv::pop3::AnswerClock;

namespace {

using Verdict = AnswerClock::Verdict;

// Bytes arriving at a time, or (bytes 0) a look at the verdict then.
struct Step
{
    // Milliseconds, counted from the 0 at which the clock is started.
    qint64 at;
    qint64 bytes;
    Verdict expected = Verdict::Running;
};

struct ClockCase
{
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// object's bytes.
void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << c.name;
}

class AnswerClockTest : public ::testing::TestWithParam<ClockCase>
{
};

// Silence 1 s; floor 100 bytes a second over windows of 1 s from the first byte.
TEST_P(AnswerClockTest, VerdictFollowsSilenceAndFloor)
{
    AnswerClock clock;
    // The limits are the silence, the floor in bytes a second and the window, with times in
    // milliseconds.
    clock.start({1000, 100, 1000}, 0);
    for (const Step& step : GetParam().steps) {
        if (step.bytes > 0)
            clock.received(step.bytes, step.at);
        // Checked after every step, so a verdict that comes too early fails as well.
        EXPECT_EQ(clock.check(step.at), step.expected) << "at " << step.at;
    }
}

// Both ends are included. 12 bytes each 100 ms are 120 a second, just above the floor of 100.
std::vector<Step> steady(qint64 bytesPer100Ms, qint64 from, qint64 to)
{
    std::vector<Step> steps;
    for (qint64 t = from; t <= to; t += 100)
        steps.push_back({t, bytesPer100Ms});
    return steps;
}

// In the second case the byte at 900 moves the end of the silence to 1900. The window from that
// byte ends then too, with 1 byte of the 100 needed, and Silent is the verdict expected.
const ClockCase clockCases[] = {
    {"NoByteIsSilence", {{999, 0}, {1000, 0, Verdict::Silent}}},
    {"EachByteRestartsTheSilence", {{900, 1}, {1899, 0}, {1900, 0, Verdict::Silent}}},
    {"TrickleUnderTheFloorFailsAtTheWindowsEnd",
     {{100, 1}, {600, 1}, {1099, 0}, {1100, 1, Verdict::TooSlow}}},
    {"SlowLinkAboveTheFloorRunsOn", steady(12, 0, 5000)},
    {"WaitForTheFirstByteIsNoPartOfTheFloor",
     [] {
         // A window counted from 0 would hold only 24 bytes by 1000 and fail; counted from 900 it
         // does not.
         std::vector<Step> steps{{900, 12}};
         const auto rest = steady(12, 1000, 3000);
         steps.insert(steps.end(), rest.begin(), rest.end());
         return steps;
     }()},
    {"FailedStaysFailed", {{1000, 0, Verdict::Silent}, {1001, 500, Verdict::Silent}}},
};

INSTANTIATE_TEST_SUITE_P(Answers, AnswerClockTest, ::testing::ValuesIn(clockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerClockNextCheck, IsTheEarlierOfSilenceAndWindowEnd)
{
    AnswerClock clock;
    clock.start({1000, 100, 5000}, 0);
    EXPECT_EQ(clock.nextCheckAt(), 1000);
    clock.received(10, 300);
    // The silence ends at 300 + 1000, well before the window at 300 + 5000.
    EXPECT_EQ(clock.nextCheckAt(), 1300);
    clock.start({10000, 100, 2000}, 0);
    clock.received(10, 300);
    // Now the window is first: 300 + 2000 against 300 + 10000 for the silence.
    EXPECT_EQ(clock.nextCheckAt(), 2300);
}

} // namespace
