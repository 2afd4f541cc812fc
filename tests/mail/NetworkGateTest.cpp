// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/NetworkGate.h"
#include "FakeNetworkState.h"
#include "TurnUntil.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace std::chrono_literals;

namespace {

struct Gate
{
    FakeNetworkState network;
    NetworkGate gate{network, 40ms};
    QSignalSpy returns{&gate, &NetworkGate::returnedAfterHeldTick};
    QSignalSpy wakes{&gate, &NetworkGate::wakeCheckDue};
};

} // namespace

// However many ticks were held back, the network's return makes up for them with one check;
// a return after no held tick, or a second return, calls for none.
TEST(NetworkGate, HoldsTicksWhileOfflineAndReturnsOnce)
{
    Gate g;
    EXPECT_FALSE(g.gate.holdTick());
    g.network.setOnline(false);
    g.network.setOnline(true);
    EXPECT_EQ(g.returns.count(), 0) << "no tick was held";

    g.network.setOnline(false);
    EXPECT_TRUE(g.gate.holdTick());
    EXPECT_TRUE(g.gate.holdTick());
    EXPECT_EQ(g.returns.count(), 0);
    g.network.setOnline(true);
    EXPECT_EQ(g.returns.count(), 1);
    EXPECT_FALSE(g.gate.holdTick());

    g.network.setOnline(false);
    g.network.setOnline(true);
    EXPECT_EQ(g.returns.count(), 1) << "the held ticks were made up for already";
    EXPECT_EQ(g.wakes.count(), 0);
}

// A wake calls for a check once the delay is over, not at once; two wakes close together
// call for one.
TEST(NetworkGate, WakeCallsForOneCheckAfterTheDelay)
{
    Gate g;
    QElapsedTimer clock;
    clock.start();
    g.network.wake();
    g.network.wake();
    EXPECT_EQ(g.wakes.count(), 0);
    ASSERT_TRUE(turnUntil([&] { return g.wakes.count() > 0; }, 5000));
    EXPECT_GE(clock.elapsed(), 40);
    turnUntil([] { return false; }, 150);
    EXPECT_EQ(g.wakes.count(), 1);
    EXPECT_EQ(g.returns.count(), 0);
}
