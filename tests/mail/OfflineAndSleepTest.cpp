// SPDX-License-Identifier: GPL-3.0-or-later
// The check timer and the network: the window on a scripted client and a network the test
// takes down, brings back and wakes.
#include "TurnUntil.h"
#include "WindowHarness.h"

#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace std::chrono_literals;

namespace {

class OfflineAndSleep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.writeSettings("[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                              "Password=secret\nSound=None\n");
        harness.wakeCheckDelay = 40ms;
        harness.start();
        drainEvents();
        ASSERT_EQ(checks(), 1) << "the start-up check";
    }

    int checks() { return int(harness.pop().calls.count(QStringLiteral("Connect"))); }
    void tick()
    {
        harness.window().Timer1Timer(harness.window().Timer1);
        drainEvents();
    }

    WindowHarness harness;
};

} // namespace

// Ticks held back while offline show no error; the network's return makes up for them with
// one check, and ticks check again as always.
TEST_F(OfflineAndSleep, TicksWaitForTheNetworkAndItsReturnChecksOnce)
{
    harness.network().setOnline(false);
    tick();
    tick();
    EXPECT_EQ(checks(), 1);
    EXPECT_TRUE(harness.boxes.isEmpty());
    harness.network().setOnline(true);
    drainEvents();
    EXPECT_EQ(checks(), 2) << "one check on the return";
    tick();
    EXPECT_EQ(checks(), 3);
}

TEST_F(OfflineAndSleep, UserCheckRunsWhileOffline)
{
    harness.network().setOnline(false);
    harness.window().popChkMailClick(harness.window().popChkMail);
    drainEvents();
    EXPECT_EQ(checks(), 2);
}

TEST_F(OfflineAndSleep, WakeChecksOnceAfterTheDelay)
{
    harness.network().wake();
    drainEvents();
    EXPECT_EQ(checks(), 1) << "not at once: the network needs a moment";
    ASSERT_TRUE(turnUntil([&] { return checks() >= 2; }, 5000));
    turnUntil([] { return false; }, 150);
    EXPECT_EQ(checks(), 2);
}

// Only the timer checks by itself: disabled, neither a wake nor the network's return does.
TEST_F(OfflineAndSleep, DisabledChecksNeitherOnWakeNorOnReturn)
{
    harness.network().setOnline(false);
    tick();
    harness.window().popTaskDisableClick(harness.window().popTaskDisable);
    harness.network().setOnline(true);
    harness.network().wake();
    turnUntil([] { return false; }, 150);
    EXPECT_EQ(checks(), 1);
}
