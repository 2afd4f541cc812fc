// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes of a timed check wait while the user works in a dialog, and open once it has
// closed; a check the user asks for meanwhile shows its boxes at once.
#include "AskedCertificate.h"
#include "WindowHarness.h"
#include "platform/dialogs/InputBox.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/dialogs/TrustQuestion.h"

#include <QFileDialog>
#include <functional>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray configured = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                              "Password=secret\nSound=None\n";
const QStringList refusalBoxes = {u"Error|Authorization Error"_s,
                                  u"Error|-1 - Log-in refused\n(-ERR wrong)"_s};

struct Dialog
{
    const char* name;
    // Opens the dialog; while it is open, runs duringDialog.
    std::function<void(TfrmPOP3&, std::function<void()> duringDialog)> open;
};

const Dialog dialogs[] = {
    {"file dialog",
     [](TfrmPOP3& window, std::function<void()> duringDialog) {
         OpenFileDialog::setAnswerer([duringDialog](QFileDialog&) {
             duringDialog();
             return std::optional<QString>();
         });
         window.btnBrowseOther->click();
         OpenFileDialog::setAnswerer({});
     }},
    {"certificate question",
     [](TfrmPOP3& window, std::function<void()> duringDialog) {
         setTrustQuestionAnswerer([duringDialog](const QString&, const QString&) {
             duringDialog();
             return false;
         });
         AskedCertificate certificate;
         window.POP1CertificateUntrusted(window.POP1, certificate);
         setTrustQuestionAnswerer({});
     }},
    {"password prompt",
     [](TfrmPOP3& window, std::function<void()> duringDialog) {
         setInputBoxAnswerer([duringDialog](const QString&, const QString&) {
             duringDialog();
             return std::optional<QString>(u"secret"_s);
         });
         // Not saved, the password is asked for when Update reads the settings back.
         window.chkSavePassword->setChecked(false);
         window.btnUpdate->click();
         setInputBoxAnswerer({});
     }},
};

} // namespace

TEST(HeldBoxes, ATimedChecksBoxesWaitUntilTheDialogClosesAUserChecksDoNot)
{
    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        WindowHarness harness;
        harness.writeSettings(configured);
        harness.pop().refuseLogin = true;
        TfrmPOP3& window = harness.start();
        drainEvents();
        ASSERT_EQ(harness.boxes, refusalBoxes);
        // A new failure, so that the timed check would show its boxes.
        harness.boxes.clear();
        harness.pop().refuseLogin = false;
        window.popTaskCheckeMail->trigger();
        drainEvents();
        harness.pop().refuseLogin = true;

        QStringList during;
        dialog.open(window, [&] {
            window.Timer1Timer(window.Timer1);
            drainEvents();
            during = harness.boxes;
        });
        EXPECT_TRUE(during.isEmpty()) << during.join(u'\n').toStdString();
        // Once the dialog has closed.
        drainEvents();
        EXPECT_EQ(harness.boxes, refusalBoxes);

        harness.boxes.clear();
        dialog.open(window, [&] {
            window.popTaskCheckeMail->trigger();
            drainEvents();
            during = harness.boxes;
        });
        EXPECT_EQ(during, refusalBoxes);
    }
}

TEST(HeldBoxes, BoxesThatWaitedForAFailureSinceOverAreDropped)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    harness.pop().autoRun = false;
    TfrmPOP3& window = harness.start();
    setTrustQuestionAnswerer([&](const QString&, const QString&) {
        // A timed check fails, then the next one succeeds, all while the question is open.
        window.Timer1Timer(window.Timer1);
        harness.pop().reportError(4, u"No answer in time"_s, {});
        harness.pop().setState(pop3::StateDisconnected);
        drainEvents();
        window.Timer1Timer(window.Timer1);
        harness.pop().setState(pop3::StateConnected);
        harness.pop().setProtocolState(pop3::ProtocolTransaction);
        harness.pop().reportCount(0);
        harness.pop().setState(pop3::StateDisconnected);
        drainEvents();
        return false;
    });
    AskedCertificate certificate;
    window.POP1CertificateUntrusted(window.POP1, certificate);
    setTrustQuestionAnswerer({});
    drainEvents();
    EXPECT_TRUE(harness.boxes.isEmpty()) << harness.boxes.join(u'\n').toStdString();
    EXPECT_EQ(window.trayIconHost().toolTip(), u"No messages."_s);
}
