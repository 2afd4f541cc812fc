// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes and the password prompt block the window that owns them, and nothing
// else: the owner takes no clicks or keys while one is open and does not come in front of
// it, while another window of the program (as the XEmbed tray icon is) and the timers go on.
#include "platform/dialogs/DialogOwner.h"
#include "platform/dialogs/InputBox.h"
#include "platform/dialogs/MessageBox.h"

#include "QtPrinters.h"

#include "ModalAnswer.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A window with a button that counts its clicks and a text field.
struct CountingWindow
{
    CountingWindow()
    {
        window.setGeometry(0, 0, 200, 100);
        button->setGeometry(10, 10, 80, 30);
        edit->setGeometry(10, 50, 80, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // As the window system delivers them, so that Qt's modal blocking applies.
    void clickButton() const
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    }
    void typeIntoEdit() const
    {
        edit->setFocus();
        QTest::keyClick(window.windowHandle(), 'a');
    }

    QWidget window;
    QPushButton* button = new QPushButton(&window);
    QLineEdit* edit = new QLineEdit(&window);
    int clicks = 0;
};

struct BoxKind
{
    const char* name;
    std::function<void()> open;
};

const BoxKind boxKinds[] = {
    {"error box", [] { nuv::showErrorBox(u"Error"_s, u"12 - Connection lost"_s); }},
    {"password prompt", [] { nuv::InputBox(u"POP3 password"_s, u"Enter it:"_s); }},
};

TEST(DialogOwner, AnOpenBoxBlocksItsOwnerAloneStaysAboveItAndInTheMiddleOfTheScreen)
{
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const BoxKind& kind : boxKinds) {
        // Shown before the box opens, or only while it is open, as from the tray menu.
        for (const bool ownerShownFirst : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (ownerShownFirst ? ", owner shown" : ""));
            CountingWindow owner;
            CountingWindow other;
            ASSERT_TRUE(other.show());
            if (ownerShownFirst) {
                ASSERT_TRUE(owner.show());
            }
            nuv::setDialogOwner(&owner.window);
            int ticks = 0;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
            ticker.start(5);

            bool answered = false;
            answerNextModal<QDialog>([&](QDialog* box) {
                answered = true;
                if (!ownerShownFirst) {
                    EXPECT_TRUE(owner.show());
                }
                EXPECT_TRUE(box->isWindow());
                EXPECT_LE((box->geometry().center() - middle).manhattanLength(), 8);
                // Brought to the front, the owner puts the box back above itself.
                owner.window.activateWindow();
                EXPECT_TRUE(
                    QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 2000));
                owner.clickButton();
                owner.typeIntoEdit();
                other.clickButton();
                const int ticksBefore = ticks;
                EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > ticksBefore; }, 2000));
                box->done(QDialog::Rejected);
            });
            kind.open();

            EXPECT_TRUE(answered);
            EXPECT_EQ(owner.clicks, 0);
            EXPECT_EQ(owner.edit->text(), u""_s);
            EXPECT_EQ(other.clicks, 1);
            // Closed, the box leaves the owner free again.
            owner.clickButton();
            EXPECT_EQ(owner.clicks, 1);
        }
    }
    // Held weakly: the destroyed owner is not used.
    EXPECT_EQ(nuv::dialogOwner(), nullptr);
}

} // namespace
