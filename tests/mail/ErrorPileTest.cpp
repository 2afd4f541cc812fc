// SPDX-License-Identifier: GPL-3.0-or-later
// Errors do not pile up: a log-in refused at every check while its boxes are open adds no
// box, while a different error still opens its own; once the user has answered a failure's
// boxes, timed checks that fail the same way stay quiet until something changes.
#include "ModalAnswer.h"
#include "WindowHarness.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/pop3/Pop3Errors.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray settings = "[POP3Client]\nFrequency=1\nServer=mail.test\nUser=ann\n"
                            "Password=secret\nSound=None\n";

TEST(ErrorPile, ARepeatedRefusalOpensNoMoreBoxesWhileOpenNorAfterTheUserAnsweredThem)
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
                                   u"-1 - Log-in refused\n(-ERR wrong)"_s}));
    // The ticks did check: each was refused in turn.
    EXPECT_EQ(harness.pop().calls.count(u"Connect"_s), 11);

    // Answered, the same refusal at the next ticks opens nothing; the tray and the status
    // line say it.
    QStringList later;
    const auto recordLater = [&later] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            later << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    };
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, recordLater);
    answerer.start(5);
    for (int tick = 0; tick < 3; ++tick) {
        window.Timer1Timer(window.Timer1);
        drainEvents();
    }
    EXPECT_EQ(harness.pop().calls.count(u"Connect"_s), 14);
    EXPECT_TRUE(later.isEmpty()) << later.join(u'|').toStdString();
    EXPECT_EQ(window.trayIconHost().toolTip(), u"eMail check failed: Log-in refused"_s);
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICONERROR"));
    EXPECT_EQ(window.POP3StatusBar->currentMessage(), u"Log-in refused"_s);

    // A check the user asks for always shows its boxes.
    window.popTaskCheckeMail->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.size() == 2; }, 5000));
    EXPECT_EQ(later,
              (QStringList{u"Authorization Error"_s, u"-1 - Log-in refused\n(-ERR wrong)"_s}));

    // A check that succeeds ends the quiet: the next refusal shows its boxes again.
    later.clear();
    harness.pop().refuseLogin = false;
    window.Timer1Timer(window.Timer1);
    drainEvents();
    EXPECT_EQ(window.trayIconHost().toolTip(), u"No messages."_s);
    harness.pop().refuseLogin = true;
    window.Timer1Timer(window.Timer1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.size() == 2; }, 5000));
    EXPECT_EQ(later,
              (QStringList{u"Authorization Error"_s, u"-1 - Log-in refused\n(-ERR wrong)"_s}));
}

} // namespace
