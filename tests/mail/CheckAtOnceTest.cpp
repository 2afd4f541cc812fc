// SPDX-License-Identifier: GPL-3.0-or-later
// The actions that call for a check start one at once, and the timer's next tick counts from
// there. They are an Update that changes the server, the user or the password, a Yes to the
// certificate question, checking enabled again. An open session is let end first.
#include "AskedCertificate.h"
#include "WindowHarness.h"
#include "platform/dialogs/TrustQuestion.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray configured = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                              "Password=secret\nSound=None\n";

void answerTheCertificateQuestion(TfrmPOP3& window, bool yes)
{
    setTrustQuestionAnswerer([yes](const QString&, const QString&) { return yes; });
    AskedCertificate certificate;
    window.POP1CertificateUntrusted(window.POP1, certificate);
    setTrustQuestionAnswerer({});
}

struct Action
{
    const char* name;
    std::function<void(TfrmPOP3&)> act;
    bool checks;
};

const Action actions[] = {
    {"Update with another server",
     [](TfrmPOP3& w) {
         w.edtServerName->setText(u"other.test"_s);
         w.btnUpdate->click();
     },
     true},
    {"Update with another user",
     [](TfrmPOP3& w) {
         w.edtUser->setText(u"bob"_s);
         w.btnUpdate->click();
     },
     true},
    {"Update with another password",
     [](TfrmPOP3& w) {
         w.edtPassword->setText(u"new"_s);
         w.btnUpdate->click();
     },
     true},
    {"Update that changes neither", [](TfrmPOP3& w) { w.btnUpdate->click(); }, false},
    {"Update of another setting",
     [](TfrmPOP3& w) {
         w.chkFrom->setChecked(true);
         w.btnUpdate->click();
     },
     false},
    {"Yes to the certificate question", [](TfrmPOP3& w) { answerTheCertificateQuestion(w, true); },
     true},
    {"No to the certificate question", [](TfrmPOP3& w) { answerTheCertificateQuestion(w, false); },
     false},
    {"Disable unticked",
     [](TfrmPOP3& w) {
         w.popTaskDisable->trigger();
         w.popTaskDisable->trigger();
     },
     true},
};

void endTheFirstCheck(ScriptedPop3& pop)
{
    pop.setState(pop3::StateConnected);
    pop.setProtocolState(pop3::ProtocolTransaction);
    pop.reportCount(0);
    pop.setState(pop3::StateDisconnected);
    drainEvents();
}

} // namespace

TEST(CheckAtOnce, EachActionThatCallsForACheckStartsOneAndTheTimerCountsFromThere)
{
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        WindowHarness harness;
        TfrmPOP3& window = harness.startRecording(configured);
        endTheFirstCheck(harness.pop());
        harness.pop().calls.clear();

        action.act(window);

        EXPECT_EQ(harness.pop().calls, action.checks ? QStringList{u"Connect"_s} : QStringList{});
        if (action.checks) {
            EXPECT_EQ(window.trayIconHost().toolTip(), u"Checking eMail..."_s);
        }
        EXPECT_EQ(harness.pop().RemoteHost(),
                  action.checks ? window.edtServerName->text() : u"mail.test"_s);
    }
}

TEST(CheckAtOnce, TheNextTickCountsFromTheCheckAtOnce)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    endTheFirstCheck(harness.pop());
    // A short period, half gone: the timer's own accuracy is a twentieth of it.
    window.Timer1->setInterval(2000);
    QTest::qWait(1000);
    ASSERT_LT(window.Timer1->remainingTime(), 1300);

    answerTheCertificateQuestion(window, true);

    EXPECT_EQ(harness.pop().calls.count(u"Connect"_s), 2);
    EXPECT_GT(window.Timer1->remainingTime(), 1700);
}

TEST(CheckAtOnce, ASessionOpenAtTheUpdateEndsFirstAndTheCheckFollowsWithTheNewServer)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    // The first check still connects to the old server.
    harness.pop().setState(pop3::StateConnecting);
    drainEvents();
    harness.pop().calls.clear();

    window.edtServerName->setText(u"other.test"_s);
    window.btnUpdate->click();
    EXPECT_TRUE(harness.pop().calls.isEmpty());

    harness.pop().setState(pop3::StateDisconnected);
    drainEvents();
    EXPECT_EQ(harness.pop().calls, QStringList{u"Connect"_s});
    EXPECT_EQ(harness.pop().RemoteHost(), u"other.test"_s);

    // Called for once, it is not started again by the session's end.
    harness.pop().calls.clear();
    harness.pop().setState(pop3::StateDisconnected);
    drainEvents();
    EXPECT_TRUE(harness.pop().calls.isEmpty());
}

TEST(CheckAtOnce, AFirstStartWithoutSettingsChecksAtTheUpdateThatSavesThem)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    drainEvents();
    ASSERT_TRUE(window.popTaskDisable->isChecked());
    ASSERT_EQ(window.PageControl->currentWidget(), window.tabServerInfo);
    harness.pop().autoRun = false;

    // A server alone is not enough to check with: the disabled state stays.
    window.edtServerName->setText(u"mail.test"_s);
    window.btnUpdate->click();
    EXPECT_TRUE(window.popTaskDisable->isChecked());
    EXPECT_TRUE(harness.pop().calls.isEmpty());

    window.edtUser->setText(u"ann"_s);
    window.edtPassword->setText(u"secret"_s);
    // Not saved, the password is asked for when the settings are read back.
    harness.passwordAnswers.push_back(u"secret"_s);
    window.btnUpdate->click();
    EXPECT_FALSE(window.popTaskDisable->isChecked());
    EXPECT_TRUE(window.Timer1->Enabled());
    EXPECT_EQ(window.Timer1->Interval(), 10 * 60 * 1000);
    EXPECT_EQ(harness.pop().calls, QStringList{u"Connect"_s});
    EXPECT_EQ(window.trayIconHost().toolTip(), u"Checking eMail..."_s);
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON4"));
}
