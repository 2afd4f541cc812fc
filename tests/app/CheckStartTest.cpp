// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tests what a request to check mail does, through the check button and through the timer's
// handler. A table runs one click against combinations of connection state, protocol state and
// busy flag, and two single tests cover what a starting check shows and how an empty password
// stops it. The window comes from WindowHarness, whose session records the calls made to it. Where
// calls are compared, the session state is set first, events are drained and the record is
// cleared, and only then does the trigger run.
const QByteArray configured = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                              "Password=secret\n";

struct TriggerCase
{
    // Also the last part of the test's name, so it must be unique and hold no blanks or hyphens,
    // which GoogleTest refuses.
    const char* name;
    short state;
    short protocolState;
    bool busy;
    const char* expectedCall; // nullptr: the trigger does nothing
};

void PrintTo(const TriggerCase& c, std::ostream* out)
{
    *out << c.name;
}

class CheckTrigger : public ::testing::TestWithParam<TriggerCase>
{
};

} // namespace

TEST_P(CheckTrigger, ActsOnTheSessionState)
{
    const TriggerCase& row = GetParam();
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    harness.pop().setState(row.state);
    harness.pop().setProtocolState(row.protocolState);
    drainEvents();
    harness.pop().setBusy(row.busy);
    // Drops the calls made while the window started and took in the new state, so the list
    // compared below holds only what the click caused.
    harness.pop().calls.clear();
    // A text without the "Last checked at: " start, so the last expectation can tell whether the
    // click replaced it.
    window.lblLastChecked->setText(u"before"_s);

    window.btnCheckClick(&window);

    const QStringList expected =
        row.expectedCall ? QStringList{QString::fromLatin1(row.expectedCall)} : QStringList{};
    EXPECT_EQ(harness.pop().calls, expected);
    // Only a check that really starts notes its time.
    EXPECT_EQ(window.lblLastChecked->text().startsWith(u"Last checked at: "_s),
              row.state == pop3::StateDisconnected);
}

// With a connected session only an idle one in the transaction state gets "Quit". When
// disconnected, protocol state and busy flag do not count: the last row has transaction and busy
// set and still expects "Connect".
INSTANTIATE_TEST_SUITE_P(
    Table, CheckTrigger,
    ::testing::Values(
        TriggerCase{"ConnectedIdleQuits", pop3::StateConnected, pop3::ProtocolTransaction, false,
                    "Quit"},
        TriggerCase{"ConnectedBusyDoesNothing", pop3::StateConnected, pop3::ProtocolTransaction,
                    true, nullptr},
        TriggerCase{"LoggingInDoesNothing", pop3::StateConnected, pop3::ProtocolAuthorization,
                    false, nullptr},
        TriggerCase{"ConnectingDoesNothing", pop3::StateConnecting, 0, false, nullptr},
        TriggerCase{"ResolvingDoesNothing", pop3::StateHostResolved, 0, true, nullptr},
        TriggerCase{"DisconnectedConnects", pop3::StateDisconnected, 0, false, "Connect"},
        TriggerCase{"DisconnectedConnectsWhateverElseItSays", pop3::StateDisconnected,
                    pop3::ProtocolTransaction, true, "Connect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckStart, StartingCopiesTheServerInfoAndShowsTheCheckingIcon)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    window.lstHeaders->addItem(u"old line"_s);
    // These values differ from the mail.test, ann and secret of the settings, which shows that the
    // session gets what the fields hold now.
    window.edtServerName->setText(u"pop.example"_s);
    window.edtUser->setText(u"bob"_s);
    window.edtPassword->setText(u"pw2"_s);
    window.popTaskDisable->trigger();

    window.btnCheckClick(&window);

    EXPECT_EQ(window.lstHeaders->count(), 0);
    EXPECT_EQ(harness.pop().RemoteHost(), u"pop.example"_s);
    EXPECT_EQ(harness.pop().UserId(), u"bob"_s);
    EXPECT_EQ(harness.pop().Password(), u"pw2"_s);
    EXPECT_EQ(window.windowTitle(), u"Checking eMail..."_s);
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON4"));
    EXPECT_EQ(window.trayIconHost().toolTip(), u"Checking eMail..."_s);
    // A check in the disabled state leaves the check timer stopped.
    EXPECT_FALSE(window.Timer1->Enabled());
}

TEST(CheckStart, AnEmptyPasswordShowsTheLoginErrorAndLeavesTheSessionAlone)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    // A click in this state with a password would send "Quit", as the first table row shows. The
    // empty call list below therefore proves that the password is looked at first.
    harness.pop().setState(pop3::StateConnected);
    harness.pop().setProtocolState(pop3::ProtocolTransaction);
    drainEvents();
    harness.pop().calls.clear();
    window.edtPassword->clear();

    window.Timer1Timer(window.Timer1);

    EXPECT_EQ(harness.boxes, QStringList{u"Error|POP3 Server Login Error\nEnter your password on "
                                         "Options... > Server Info, then press Update."_s});
    EXPECT_TRUE(harness.pop().calls.isEmpty());
    EXPECT_TRUE(window.popTaskDisable->isChecked());
    EXPECT_EQ(window.windowTitle(), u"Nuv Disabled"_s);
}
