// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_POP3Main.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a user reaches with the keyboard alone on the shown window.
class Keyboard : public ::testing::Test
{
protected:
    // A key press reaches a tab's access key only in an active window, so activation is awaited
    // here; if it times out, the fatal failure keeps the test body from running.
    void SetUp() override
    {
        ui.setupUi(form.get());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Sends Alt+key to the form itself, not to the tab bar, and returns the page that is then in
    // front. A key that no tab answers leaves the old page there.
    QWidget* pageAfter(Qt::Key key)
    {
        QTest::keyClick(form.get(), key, Qt::AltModifier);
        return ui.PageControl->currentWidget();
    }

    // Owns the widgets that setupUi creates beneath it; ui holds only plain pointers to them.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    Ui::TfrmPOP3 ui;
};

TEST_F(Keyboard, EachTabsAccessKeyOpensItsPage)
{
    EXPECT_EQ(pageAfter(Qt::Key_N), ui.tabNotify);
    EXPECT_EQ(pageAfter(Qt::Key_S), ui.tabServerInfo);
    EXPECT_EQ(pageAfter(Qt::Key_H), ui.tabHeaders);

    // "&Applications" and "&About" share their key: each press goes on to the other one.
    QWidget* first = pageAfter(Qt::Key_A);
    QWidget* second = pageAfter(Qt::Key_A);
    // Which page comes first is left open, but the third press must come back to it, so the two
    // take turns.
    EXPECT_TRUE((first == ui.tabApplications && second == ui.tabAbout) ||
                (first == ui.tabAbout && second == ui.tabApplications));
    EXPECT_EQ(pageAfter(Qt::Key_A), first);
}

TEST_F(Keyboard, UpdateHasItsAccessKeyOnTheServerInfoPage)
{
    ui.PageControl->setCurrentWidget(ui.tabServerInfo);
    QSignalSpy clicked(ui.btnUpdate, &QPushButton::clicked);
    QTest::keyClick(form.get(), Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(clicked.wait(1000)); // a button shows its press before it clicks
}

TEST_F(Keyboard, ThePasswordNeverLeavesItsField)
{
    ui.PageControl->setCurrentWidget(ui.tabServerInfo);
    QLineEdit* password = ui.edtPassword;
    password->setFocus();
    QTest::keyClicks(password, "hunter2");
    // The checks below would pass on an empty field too, so the test stops unless the text has
    // arrived.
    ASSERT_EQ(password->text(), "hunter2");
    QApplication::clipboard()->setText("before");

    // Without a selection Copy and Cut would have nothing to take even from an unmasked field.
    password->selectAll();
    EXPECT_FALSE(password->displayText().contains("hunter2"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(password);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Value).contains("hunter2"));

    // The field's own menu names each command with its key after a tab.
    const auto keyOf = [](QKeySequence::StandardKey key) {
        return '\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    };
    std::unique_ptr<QMenu> menu(password->createStandardContextMenu());
    int offered = 0;
    for (QAction* action : menu->actions()) {
        if (action->text().endsWith(keyOf(QKeySequence::Copy)) ||
            action->text().endsWith(keyOf(QKeySequence::Cut))) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
            ++offered;
        }
    }
    // Counts the entries found: a menu with neither command would otherwise pass unnoticed.
    EXPECT_EQ(offered, 2);

    QTest::keyClick(password, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(password, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(password, Qt::Key_X, Qt::ControlModifier);
    // The text set earlier must survive all three shortcuts; a copy or a cut would have replaced
    // it.
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

} // namespace
