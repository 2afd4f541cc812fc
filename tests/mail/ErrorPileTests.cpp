// SPDX-License-Identifier: GPL-3.0-or-later
// Errors do not pile up: a log-in refused at every check while its boxes are open adds no
// box, while a different error still opens its own.
#include "WindowHarness.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/pop3/Pop3Errors.h"
#include "tests/layout/ModalAnswer.h"

#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray settings = "[POP3Client]\nFrequency=1\nServer=mail.test\nUser=ann\n"
                            "Password=secret\nSound=None\n";

TEST(ErrorPile, ARefusedLogInAtEveryTickWhileItsBoxesAreOpenOpensNoMoreBoxes)
{
    WindowHarness harness;
    harness.writeSettings(settings);
    harness.pop().refuseLogin = true;
    TfrmPOP3& window = harness.start();
    // Real boxes from here on; the first check's events are still to come.
    setErrorBoxRecorder({});
    const auto ticks = [&window] {
        for (int tick = 0; tick < 5; ++tick) {
            window.Timer1Timer(window.Timer1);
            drainEvents();
        }
    };

    QStringList opened;
    answerNextModal<QMessageBox>([&](QMessageBox* first) {
        opened << first->text();
        MessageBoxCloser closer(first, opened);
        ticks();
        harness.pop().reportError(pop3::ErrorTimeout, u"No answer in time"_s, {});
        drainEvents();
        answerNextModal<QMessageBox>([&](QMessageBox* detail) {
            opened << detail->text();
            MessageBoxCloser closer(detail, opened);
            ticks();
            detail->button(QMessageBox::Ok)->click();
        });
        first->button(QMessageBox::Ok)->click();
    });
    drainEvents();

    EXPECT_EQ(opened, (QStringList{u"Authorization Error"_s, u"Error|4 - No answer in time"_s,
                                   u"-1 - Log-in refused(-ERR wrong)"_s}));
    // The ticks did check: each was refused in turn.
    EXPECT_EQ(harness.pop().calls.count(u"Connect"_s), 11);

    // Closed, the next refusal shows its pair of boxes again.
    QStringList again;
    answerNextModal<QMessageBox>([&](QMessageBox* box) {
        again << box->text();
        answerNextModal<QMessageBox>([&](QMessageBox* detail) {
            again << detail->text();
            detail->button(QMessageBox::Ok)->click();
        });
        box->button(QMessageBox::Ok)->click();
    });
    window.Timer1Timer(window.Timer1);
    drainEvents();
    EXPECT_EQ(again, (QStringList{u"Authorization Error"_s, u"-1 - Log-in refused(-ERR wrong)"_s}));
}

} // namespace
