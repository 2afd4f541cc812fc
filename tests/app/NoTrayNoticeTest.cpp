// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoTrayNotice.h"
#include "WindowHarness.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <sstream>

using namespace nuv;
using namespace nuv::test;
using namespace std::chrono_literals;

namespace {

const QByteArray configured = "[POP3Client]\nFrequency=5\nApplication=mailer\nServer=mail.test\n"
                              "User=ann\nPassword=secret\n";

QStringList shownNotifications(const WindowHarness& harness)
{
    return const_cast<WindowHarness&>(harness).desktop().calls.filter(QStringLiteral("show|"));
}

} // namespace

// The offscreen platform has no tray, as a desktop without a panel has none.
TEST(NoTrayNotice, WithoutATraySaysSoOnceOnStandardErrorAndInOneNotification)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    ASSERT_FALSE(window.trayIconHost().isInTray());
    std::ostringstream errors;
    const NoTrayNotice notice(window.trayIconHost(), harness.desktop(), errors, 300ms);

    QTest::qWait(100);
    EXPECT_EQ(errors.str(), "") << "said before the delay";
    EXPECT_TRUE(shownNotifications(harness).isEmpty());

    QElapsedTimer waited;
    waited.start();
    while (errors.str().empty() && waited.elapsed() < 10000)
        QTest::qWait(20);
    // Later looks, had there been any, would have added lines by now.
    QTest::qWait(700);
    EXPECT_EQ(errors.str(), "nuv: no system tray found; start nuv again to open its window.\n");
    const QStringList shown = shownNotifications(harness);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("Start Nuv again to open its window")))
        << shown.first().toStdString();
    // The icon is still there, waiting for a tray.
    EXPECT_TRUE(window.trayIconHost().hasIcon());
}
