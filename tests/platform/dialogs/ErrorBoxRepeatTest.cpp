// SPDX-License-Identifier: GPL-3.0-or-later
// A report that repeats an error box still open opens no second box; any other opens its
// own, and once the box is closed the same report opens one again.
#include "platform/dialogs/MessageBox.h"

#include "QtPrinters.h"

#include "ModalAnswer.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(ErrorBoxRepeat, TheSameTitleAndTextWhileOpenOpenNoSecondBox)
{
    const QString text = u"3 - Connection refused(127.0.0.1: Connection refused)"_s;
    QStringList opened;
    bool answered = false;
    answerNextModal<QMessageBox>([&](QMessageBox* first) {
        answered = true;
        MessageBoxCloser closer(first, opened);
        nuv::showErrorBox(u"Error"_s, text);
        nuv::showErrorBox(u"Error"_s, text);
        nuv::showErrorBox(u"No Messages"_s, text);
        nuv::showErrorBox(u"Error"_s, u"4 - Timeout"_s);
        first->button(QMessageBox::Ok)->click();
    });
    nuv::showErrorBox(u"Error"_s, text);

    EXPECT_TRUE(answered);
    EXPECT_EQ(opened, (QStringList{u"No Messages|"_s + text, u"Error|4 - Timeout"_s}));

    bool reopened = false;
    answerNextModal<QMessageBox>([&](QMessageBox* box) {
        reopened = box->text() == text;
        box->button(QMessageBox::Ok)->click();
    });
    nuv::showErrorBox(u"Error"_s, text);
    EXPECT_TRUE(reopened);
}

} // namespace
