// SPDX-License-Identifier: GPL-3.0-or-later
// While the password prompt is open the main window takes no clicks or keys, so a second
// Update click cannot open a second prompt; timer ticks, tray clicks and the client's
// events still run.
#include "ModalAnswer.h"
#include "WindowHarness.h"
#include "platform/dialogs/InputBox.h"

#include <QInputDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray settings = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                            "Password=secret\nSound=None\n";

// As the window system delivers it, so that Qt's modal blocking applies.
void clickUpdate(TfrmPOP3& window)
{
    const QPoint centre = window.btnUpdate->mapTo(&window, window.btnUpdate->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
}

TEST(ModalWindow, WhileThePromptIsOpenTheWindowTakesNoInputAndEverythingElseRuns)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(settings);
    setInputBoxAnswerer({});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.PageControl->setCurrentWidget(window.tabServerInfo);
    // Saved without the password, the settings read at Update asks for it.
    window.chkSavePassword->setChecked(false);
    harness.pop().calls.clear();

    int prompts = 0;
    // Any later prompt is counted and cancelled, so that a fault cannot hang the test.
    QTimer laterPrompts;
    QObject::connect(&laterPrompts, &QTimer::timeout, [&prompts] {
        if (auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            ++prompts;
            prompt->reject();
        }
    });
    answerNextModal<QInputDialog>([&](QInputDialog* prompt) {
        ++prompts;
        clickUpdate(window);
        window.edtUser->setFocus();
        QTest::keyClick(window.windowHandle(), 'x');
        const auto checks = [&harness] { return harness.pop().calls.count(u"Connect"_s); };
        window.Timer1->setInterval(10);
        EXPECT_TRUE(QTest::qWaitFor([&] { return checks() >= 2; }, 5000));
        window.Timer1->setEnabled(false);
        const qsizetype ticked = checks();
        Q_EMIT window.trayIconHost().trayIconMessage(1, WM_LBUTTONDBLCLK);
        EXPECT_EQ(checks(), ticked + 1);
        harness.pop().setState(pop3::StateConnecting);
        drainEvents();
        EXPECT_EQ(window.POP3StatusBar->currentMessage(),
                  u"Connecting to POP3 Servermail.test..."_s);
        laterPrompts.start(10);
        prompt->setTextValue(u"typed"_s);
        prompt->accept();
    });
    clickUpdate(window);
    QTest::qWait(100);

    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(window.edtUser->text(), u"ann"_s);
    EXPECT_EQ(window.edtPassword->text(), u"typed"_s);
}

} // namespace
