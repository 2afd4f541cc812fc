// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/InputBox.h"

#include "QtPrinters.h"

#include "ModalAnswer.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// Checks nuv::InputBox first with an answerer set, which supplies the reply, and then with the
// real QInputDialog. The answerer is set through a free function and outlasts a test, so the
// fixture clears it at the end of each one. Left in place, it would answer for the real box and
// hold references to locals that are gone.
class InputBox : public ::testing::Test
{
protected:
    ~InputBox() override { nuv::setInputBoxAnswerer({}); }
};

TEST_F(InputBox, AnswererGetsCaptionAndPromptAndCancelGivesEmpty)
{
    // Cancel (nullopt) and an empty answer both come back as an empty string, so a caller cannot
    // tell them apart.
    const struct
    {
        std::optional<QString> answer;
        QString expected;
    } cases[] = {{QString("s3cret"), "s3cret"}, {std::nullopt, ""}, {QString(""), ""}};
    for (const auto& row : cases) {
        QStringList asked;
        nuv::setInputBoxAnswerer([&](const QString& caption, const QString& prompt) {
            asked << caption << prompt;
            return row.answer;
        });
        EXPECT_EQ(nuv::InputBox("POP3 Password", "Enter your password:"), row.expected);
        EXPECT_EQ(asked, QStringList({"POP3 Password", "Enter your password:"}));
    }
}

// The real box: starts empty, masks with "*", sits in the middle of the screen.
TEST_F(InputBox, ShownBoxIsMaskedCentredAndReturnsTheTypedTextOnOkOnly)
{
    for (const bool ok : {true, false}) {
        // Arranged before the call to InputBox, which returns only once the box has been closed.
        answerNextModal<QInputDialog>([ok](QInputDialog* box) {
            EXPECT_EQ(box->windowTitle(), "POP3 Password");
            EXPECT_EQ(box->labelText(), "Enter your password:");
            EXPECT_EQ(box->textEchoMode(), QLineEdit::Password);
            auto* edit = box->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(edit->text().isEmpty());
            EXPECT_EQ(
                edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
                '*');
            const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
            // The window manager's frame, if any, may shift it by its border.
            EXPECT_LE((box->geometry().center() - middle).manhattanLength(), 8);
            edit->setText("pa ss");
            // The same text is typed both times, so the empty result after reject shows that
            // Cancel discards it.
            ok ? box->accept() : box->reject();
        });
        EXPECT_EQ(nuv::InputBox("POP3 Password", "Enter your password:"), ok ? "pa ss" : "") << ok;
    }
}

} // namespace
