// SPDX-License-Identifier: GPL-3.0-or-later
#include "MockSystemBus.h"
#include "ProbeProcess.h"
#include "TurnUntil.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using nuv::test::turnUntil;

namespace {

// NetworkManager's global states.
enum NMState : uint
{
    Asleep = 10,
    Disconnected = 20,
    Disconnecting = 30,
    Connecting = 40,
    ConnectedLocal = 50,
    ConnectedSite = 60,
    ConnectedGlobal = 70,
};

const QString NetworkManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString Login = QStringLiteral("org.freedesktop.login1");
const QString MockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

bool setNetworkState(MockSystemBus& bus, NMState state)
{
    return bus.call(NetworkManager, QStringLiteral("/org/freedesktop/NetworkManager"),
                    MockInterface, QStringLiteral("SetGlobalConnectionState"),
                    {QVariant::fromValue(uint(state))});
}

bool announceSleep(MockSystemBus& bus, bool sleeping)
{
    return bus.call(Login, QStringLiteral("/org/freedesktop/login1"), MockInterface,
                    QStringLiteral("EmitSignal"),
                    {QStringLiteral("org.freedesktop.login1.Manager"),
                     QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
                     QVariantList{sleeping}});
}

// A system bus with NetworkManager (connected) and logind, and the window's probe on it.
class OfflineAndSleep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.start());
        ASSERT_TRUE(bus.addTemplate(QStringLiteral("networkmanager"), NetworkManager));
        ASSERT_TRUE(bus.addTemplate(QStringLiteral("logind"), Login));
        ASSERT_TRUE(probe.start(bus.address()));
        ASSERT_TRUE(probe.startedOnline());
        ASSERT_EQ(probe.command("report").checks, 1) << "the start-up check";
    }

    MockSystemBus bus;
    ProbeProcess probe;
};

} // namespace

// Only "no connection at all" holds ticks back: a local network may hold the mail server, and
// a state NetworkManager is still working out is no reason to skip a check. Ticks held back
// are made up for by one check as soon as the network is back.
TEST_F(OfflineAndSleep, TicksAreHeldBackOnlyWhileThereIsNoConnection)
{
    const struct
    {
        NMState state;
        bool online;
    } cases[] = {
        {Disconnected, false}, {Disconnecting, false}, {ConnectedLocal, true},
        {ConnectedSite, true}, {Connecting, true},     {Asleep, true},
    };
    int checks = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "NetworkManager state " << c.state);
        if (c.online) {
            // Through a state without connection, so that the watch's news shows it has seen
            // the change.
            ASSERT_TRUE(setNetworkState(bus, Disconnected));
            ASSERT_TRUE(probe.waitForLine("offline"));
            ASSERT_TRUE(setNetworkState(bus, c.state));
            ASSERT_TRUE(probe.waitForLine("online"));
            EXPECT_EQ(probe.command("tick").checks, ++checks);
        } else {
            ASSERT_TRUE(setNetworkState(bus, c.state));
            ASSERT_TRUE(probe.waitForLine("offline"));
            for (int tick = 0; tick < 2; ++tick) {
                const ProbeProcess::Counts counts = probe.command("tick");
                EXPECT_EQ(counts.checks, checks);
                EXPECT_EQ(counts.boxes, 0);
            }
            ASSERT_TRUE(setNetworkState(bus, ConnectedGlobal));
            ASSERT_TRUE(probe.waitForLine("online"));
            EXPECT_EQ(probe.command("report").checks, ++checks) << "one check on the return";
        }
        ASSERT_TRUE(setNetworkState(bus, ConnectedGlobal));
    }
    EXPECT_EQ(probe.command("tick").checks, checks + 1);
}

TEST_F(OfflineAndSleep, UserCheckRunsWhileOffline)
{
    ASSERT_TRUE(setNetworkState(bus, Disconnected));
    ASSERT_TRUE(probe.waitForLine("offline"));
    EXPECT_EQ(probe.command("check").checks, 2);
}

TEST_F(OfflineAndSleep, WakeFromSleepChecksOnceWithinTenSeconds)
{
    ASSERT_TRUE(announceSleep(bus, true));
    EXPECT_EQ(probe.command("report").checks, 1) << "going to sleep checks nothing";
    ASSERT_TRUE(announceSleep(bus, false));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(turnUntil([&] { return probe.command("report").checks >= 2; }, 10000));
    EXPECT_LE(clock.elapsed(), 10000);
    // Long enough for a second check after the same wake to show.
    turnUntil([] { return false; }, 6000);
    EXPECT_EQ(probe.command("report").checks, 2);
}

// Without NetworkManager and logind (an empty system bus, or none at all) ticks check as they
// always did, and nothing is said about the missing services.
TEST(OfflineAndSleepAbsent, TicksCheckAsAlwaysAndNothingIsReported)
{
    MockSystemBus emptyBus;
    ASSERT_TRUE(emptyBus.start());
    const QString addresses[] = {emptyBus.address(),
                                 QStringLiteral("unix:path=/nonexistent/nuv-system-bus")};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        ProbeProcess probe;
        ASSERT_TRUE(probe.start(address));
        EXPECT_TRUE(probe.startedOnline());
        EXPECT_EQ(probe.command("tick").checks, 2);
        EXPECT_EQ(probe.command("check").checks, 3);
        EXPECT_EQ(probe.finish(), QByteArray());
    }
}
