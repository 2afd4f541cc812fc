// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Complete settings for the tests that need a working account. Frequency is in minutes, so the 5
// here is what the timer checks below expect as 5 * 60 * 1000 = 300,000 ms.
const QByteArray configured = "[POP3Client]\nFrequency=5\nApplication=mailer\nServer=mail.test\n"
                              "User=ann\nPassword=secret\n";

} // namespace

TEST(StartUp, WithoutSettingsStartsDisabledAfterTheLoginErrorBoxOnTheServerInfoPage)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    drainEvents();

    // Compares the whole list, so a second box would fail too. Each entry is the box's title, a
    // bar and its text.
    EXPECT_EQ(harness.boxes, QStringList{u"Error|POP3 Server Login Error\nEnter your server, user "
                                         "name and password on Options... > Server Info, then "
                                         "press Update."_s});
    // Where the settings go.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.PageControl->currentWidget(), window.tabServerInfo);
    EXPECT_TRUE(window.popTaskDisable->isChecked());
    EXPECT_FALSE(window.Timer1->Enabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Nuv Disabled"));
    EXPECT_TRUE(window.trayIconHost().hasIcon());
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON3"));
    EXPECT_EQ(window.trayIconHost().toolTip(), QStringLiteral("Nuv Disabled"));
    // Without an account, start-up must not touch the mail client at all.
    EXPECT_TRUE(harness.pop().calls.isEmpty());
    EXPECT_EQ(window.MailApplication, QStringLiteral("e:whatever.exe"));
}

TEST(StartUp, WithSettingsStartsTheFirstCheck)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);

    EXPECT_TRUE(harness.boxes.isEmpty());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.popTaskDisable->isChecked());
    EXPECT_TRUE(window.Timer1->Enabled());
    EXPECT_EQ(window.Timer1->Interval(), 5 * 60 * 1000);
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON4"));
    EXPECT_EQ(window.trayIconHost().toolTip(), QStringLiteral("Checking eMail..."));
    // The exact list shows that start-up connects once, without waiting five minutes for the
    // timer's first tick.
    EXPECT_EQ(harness.pop().calls, QStringList{QStringLiteral("Connect")});
    EXPECT_EQ(harness.pop().RemoteHost(), QStringLiteral("mail.test"));
    EXPECT_EQ(window.MailApplication, QStringLiteral("mailer"));
    // The start-up animation step put the new-mail picture on the page.
    EXPECT_EQ(window.imgAnimate->Tag(), 2);
}

TEST(StartUp, AFrequencyThatIsNoIntegerIsReportedAndStartUpGoesOn)
{
    WindowHarness harness;
    harness.writeSettings("[POP3Client]\nFrequency=ab\nPassword=secret\n");
    TfrmPOP3& window = harness.start();

    // Stops here if no box came, since first() needs a list that is not empty. Further boxes are
    // allowed, as these settings name no server or user either.
    ASSERT_GE(harness.boxes.size(), 1);
    EXPECT_EQ(harness.boxes.first(),
              u"No Messages|'ab' is not a valid integer value\nEnter a number of minutes from 1 "
              "to 60 under \"How often to check email\" on Options... > Notify, then press "
              "Update."_s);
    EXPECT_TRUE(window.trayIconHost().hasIcon());
    // "ab" gives no number of minutes, so the interval is 1,000 ms and not a multiple of 60,000.
    EXPECT_EQ(window.Timer1->Interval(), 1000);
    EXPECT_EQ(window.MailApplication, QStringLiteral("e:whatever.exe"));
}

TEST(Lifetime, DisablingAndEnablingSetCaptionIconAndTimer)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);

    window.popTaskDisable->trigger();
    EXPECT_TRUE(window.popTaskDisable->isChecked());
    EXPECT_FALSE(window.Timer1->Enabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Nuv Disabled"));
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON3"));
    EXPECT_TRUE(showsIcon(window.windowIcon(), "ICON3"));

    // Drops the Connect recorded at start-up, so that the list checked below holds only what
    // enabling causes.
    harness.pop().calls.clear();
    window.popEnable->trigger();
    EXPECT_FALSE(window.popTaskDisable->isChecked());
    // popEnable works as a command and must not stay ticked; the state is read from popTaskDisable
    // alone.
    EXPECT_FALSE(window.popEnable->isChecked());
    EXPECT_TRUE(window.Timer1->Enabled());
    // Enabled again, "No message(s)" shows until the check it starts at once.
    EXPECT_EQ(harness.pop().calls, QStringList{u"Connect"_s});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Checking eMail..."));
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON4"));
    // Re-enabling starts a full new period.
    EXPECT_GT(window.Timer1->remainingTime(), 5 * 60 * 1000 - 5000);
}

TEST(Lifetime, ForcingTheDisabledStateDisablesWhateverTheStateWas)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    // With no password, btnCheckClick reports the missing login and forces the disabled state.
    window.edtPassword->clear();

    // The first round starts enabled and the second already disabled. Code that merely toggled the
    // menu item would enable it again in the second round.
    for (int round = 0; round < 2; ++round) {
        window.btnCheckClick(&window);
        EXPECT_TRUE(window.popTaskDisable->isChecked());
        EXPECT_FALSE(window.Timer1->Enabled());
    }
    EXPECT_EQ(harness.boxes.size(), 2);
}

TEST(Lifetime, ClosingHidesWritesSettingsAndQuitsOnlyAConnectedSession)
{
    // Covers both sides of the rule: a connected session is ended with Quit, while one still
    // connecting gets none.
    for (const short state : {pop3::StateConnected, pop3::StateConnecting}) {
        WindowHarness harness;
        TfrmPOP3& window = harness.startRecording(configured);
        harness.pop().setState(state);
        drainEvents();
        // The window starts hidden with these settings, so it is opened first; otherwise the check
        // that closing hides it would prove nothing.
        window.popTaskOptions->trigger();
        ASSERT_TRUE(window.isVisible());
        // Changed only in the field and never confirmed with Update, so finding it in the file
        // shows that closing itself saves the fields.
        window.edtServerName->setText(QStringLiteral("other.test"));

        window.close();

        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(harness.readSettings().contains("Server=other.test"));
        EXPECT_EQ(harness.pop().calls.contains(QStringLiteral("Quit")),
                  state == pop3::StateConnected);
        // Closing only hides the window; the program stays reachable through its tray icon.
        EXPECT_TRUE(window.trayIconHost().hasIcon());
    }
}

TEST(Lifetime, ARefusedSettingsWriteKeepsTheWindowShown)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    window.popTaskOptions->trigger();
    // A folder where the settings file should be: no one, not even root, can write it.
    ASSERT_TRUE(QFile::remove(harness.settingsPath()));
    // mkpath makes both levels, so the folder at the settings path is not empty and a plain rmdir
    // could not clear it away.
    ASSERT_TRUE(QDir().mkpath(harness.settingsPath() + QStringLiteral("/in-the-way")));

    window.close();

    // The window stays open so that the values which could not be saved are still there to be
    // saved again.
    EXPECT_TRUE(window.isVisible());
    ASSERT_FALSE(harness.boxes.isEmpty());
    EXPECT_EQ(harness.boxes.last(),
              QStringLiteral("No Messages|Unable to write to ") + harness.settingsPath() +
                  QStringLiteral("\nIt is a folder, not a regular file.\nRemove or rename it, "
                                 "then try again: Nuv writes a new settings file."));
}

TEST(Lifetime, DestroyingTheWindowRemovesTheTrayIcon)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    TrayIconHost& tray = window.trayIconHost();
    ASSERT_TRUE(tray.hasIcon());
    // Calls the handler directly, so the window object still exists and its tray host can be asked
    // afterwards.
    window.FormDestroy(&window);
    EXPECT_FALSE(tray.hasIcon());
}

TEST(Animation, PageAndTrayShowOppositePhases)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    // The two reference pictures come from the window itself: Tag 1 goes with the first and Tag 2
    // with the second.
    const QImage idle = window.imgIcon1->Picture().toImage();
    const QImage newMail = window.imgIcon2->Picture().toImage();
    ASSERT_EQ(window.imgAnimate->Tag(), 2);
    ASSERT_EQ(window.imgAnimate->Picture().toImage(), newMail);

    // Calling the handler by hand moves the animation exactly one step, without depending on the
    // timer. The page goes from picture 2 to 1 while the tray shows ICON2, and the next call swaps
    // both.
    window.tmrImageTimer(window.tmrImage);
    EXPECT_EQ(window.imgAnimate->Tag(), 1);
    EXPECT_EQ(window.imgAnimate->Picture().toImage(), idle);
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON2"));
    EXPECT_EQ(window.trayIconHost().toolTip(), QStringLiteral("Checking eMail..."));

    window.tmrImageTimer(window.tmrImage);
    EXPECT_EQ(window.imgAnimate->Tag(), 2);
    EXPECT_EQ(window.imgAnimate->Picture().toImage(), newMail);
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON1"));
}

TEST(ErrorReport, AnErrorInAHandlerIsShownCaptionedWithTheTitleAndTheProgramGoesOn)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    // Set before start(), because the first check already connects during start-up and the error
    // has to arise there.
    harness.pop().refuseConnect = true;
    TfrmPOP3& window = harness.start();

    EXPECT_EQ(harness.boxes, QStringList{QStringLiteral("No Messages|Connect refused")});
    // The label still has no time after the colon, so a refused connection does not count as a
    // check.
    EXPECT_EQ(window.lblLastChecked->text(), QStringLiteral("Last checked at:"));
    EXPECT_TRUE(window.trayIconHost().hasIcon());
}
