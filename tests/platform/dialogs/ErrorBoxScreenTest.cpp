// SPDX-License-Identifier: GPL-3.0-or-later
// The error box on a real X screen of 1024 x 768 (run by on-own-xvfb.sh): whatever text a
// server sends, the box stays on the screen with its OK button, and its label has room for
// all of the text it shows.
#include "platform/dialogs/MessageBox.h"

#include "QtPrinters.h"

#include "ModalAnswer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QRect globalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QLabel* textLabel(const QMessageBox* box)
{
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text() == box->text())
            return label;
    return nullptr;
}

QString serverLine(const QString& detail)
{
    return u"-1 - Server error("_s + detail + u')';
}

// The height the label's word wrap may take when asked what the whole text needs (one near
// INT_MAX overflows and adds a pixel).
constexpr int unbounded = 100000;

TEST(ErrorBoxOnScreen, FitsTheScreenWithOkVisibleAndRoomForItsText)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s) << "needs the X screen of on-own-xvfb.sh";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1024, 768));

    QStringList manyLines;
    for (int i = 0; i < 600; ++i)
        manyLines << u"line %1"_s.arg(i);
    const struct
    {
        const char* name;
        QString text;
    } cases[] = {
        {"1,600 words", serverLine(u"-ERR word"_s + u" word"_s.repeated(1599))},
        {"one word of 5,000 characters", serverLine(QString(5000, u'W'))},
        {"600 lines", serverLine(manyLines.join(u'\n'))},
        // Both bounds at once: as many lines as allowed, each wrapped.
        {"long lines", serverLine((QString(33, u'W') + u'\n').repeated(20))},
        {"600 tabs", serverLine(QString(600, u'\t') + u'x')},
        {"ordinary text", serverLine(u"-ERR [AUTH] Authentication failed."_s)},
    };
    for (const auto& c : cases) {
        bool answered = false;
        answerNextModal<QMessageBox>([&](QMessageBox* box) {
            answered = true;
            const QRect frame = box->frameGeometry();
            EXPECT_TRUE(screen.contains(frame))
                << c.name << ": box at " << frame.x() << ',' << frame.y() << ' ' << frame.width()
                << 'x' << frame.height();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(screen.contains(globalRect(ok))) << c.name;
            const QLabel* label = textLabel(box);
            ASSERT_NE(label, nullptr) << c.name;
            // Wider or taller than the label, and the rest of the text is cut off.
            const QRect room = label->contentsRect();
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(room.topLeft(), QSize(room.width(), unbounded)),
                int(label->alignment()) | Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.width(), room.width()) << c.name;
            EXPECT_LE(needed.height(), room.height()) << c.name;
            if (c.text.size() < 100) {
                EXPECT_EQ(box->text(), c.text) << c.name;
            }
            ok->click();
        });
        nuv::showErrorBox(u"Error"_s, c.text);
        EXPECT_TRUE(answered) << c.name;
    }
}

} // namespace
