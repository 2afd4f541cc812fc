// SPDX-License-Identifier: GPL-3.0-or-later
#include "MockSystemBus.h"
#include "ProbeProcess.h"

#include <gtest/gtest.h>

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

} // namespace

// Only "no connection at all" is offline: a local network may hold the mail server, and a
// state NetworkManager is still working out is no reason to skip a check. Of logind's
// announcements only the one after sleep is a wake.
TEST(SystemNetworkState, TellsNetworkManagersStatesAndLogindsWakes)
{
    MockSystemBus bus;
    ASSERT_TRUE(bus.start());
    ASSERT_TRUE(bus.addTemplate(QStringLiteral("networkmanager"), NetworkManager));
    ASSERT_TRUE(bus.addTemplate(QStringLiteral("logind"), Login));
    ProbeProcess probe;
    ASSERT_TRUE(probe.start(bus.address()));
    ASSERT_TRUE(probe.startedOnline());

    const struct
    {
        NMState state;
        bool online;
    } cases[] = {
        {Disconnected, false}, {Disconnecting, false}, {ConnectedLocal, true},
        {ConnectedSite, true}, {Connecting, true},     {Asleep, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "NetworkManager state " << c.state);
        if (c.online) {
            // Through a state without connection, so that the news shows the state was seen.
            ASSERT_TRUE(setNetworkState(bus, Disconnected));
            ASSERT_TRUE(probe.waitForLine("offline"));
            ASSERT_TRUE(setNetworkState(bus, c.state));
            EXPECT_TRUE(probe.waitForLine("online"));
        } else {
            ASSERT_TRUE(setNetworkState(bus, c.state));
            EXPECT_TRUE(probe.waitForLine("offline"));
            ASSERT_TRUE(setNetworkState(bus, ConnectedGlobal));
            ASSERT_TRUE(probe.waitForLine("online"));
        }
    }

    ASSERT_TRUE(announceSleep(bus, true));
    ASSERT_TRUE(announceSleep(bus, false));
    ASSERT_TRUE(probe.waitForLine("woke"));
    EXPECT_EQ(probe.linesSinceReady().count("woke"), 1) << "going to sleep is no wake";
}

// Without NetworkManager and logind (an empty system bus, or none at all) the network is up
// for good, and nothing is said about the missing services.
TEST(SystemNetworkState, WithoutTheServicesTheNetworkIsUpAndNothingIsReported)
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
        EXPECT_EQ(probe.finish(), QByteArray());
    }
}
