// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"
#include "notify/CreditsRoll.h"
#include "notify/WaitWithMessages.h"

#include <QDateTime>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

TEST(Credits, RowsAreTwentySevenCharactersAndTheFrameCountFollowsTheTextHeight)
{
    for (const char* row : creditRows)
        EXPECT_EQ(std::strlen(row), 27u) << row;
    EXPECT_STREQ(creditRows[0], "           Nuv 0.5         ");
    EXPECT_STREQ(creditRows[5], "            from           ");
    EXPECT_EQ(creditFrameCount(30), 401);
    EXPECT_EQ(creditFrameCount(19), 291);
    EXPECT_EQ(creditFrameCount(-11), 0);
    // The first frame starts 5 pixels below the 95-pixel box; in the last the tenth row's
    // bottom meets the box's top.
    EXPECT_EQ(creditRowTop(0, 1, 30), 100);
    EXPECT_EQ(creditRowTop(creditFrameCount(30) - 1, 10, 30), -30);
}

TEST(Credits, OnlyShiftLeftClickRollsAndTheRollEndsInTheNormalLook)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    window.popTaskAbout->trigger();
    int timerTicks = 0;
    bool paintBoxShownDuringRoll = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++timerTicks;
        paintBoxShownDuringRoll |= window.PaintBox1->isVisible() && !window.yLabel->isVisible();
    });
    ticker.start(20);

    window.imgIcon1MouseDown(window.imgIcon1, Qt::LeftButton, Qt::NoModifier, 1, 1);
    window.imgIcon1MouseDown(window.imgIcon1, Qt::RightButton, Qt::ShiftModifier, 1, 1);
    EXPECT_EQ(timerTicks, 0);
    EXPECT_TRUE(window.yLabel->isVisible());

    window.imgIcon1MouseDown(window.imgIcon1, Qt::LeftButton,
                             Qt::ShiftModifier | Qt::ControlModifier, 1, 1);

    EXPECT_TRUE(paintBoxShownDuringRoll);
    EXPECT_GT(timerTicks, 0);
    EXPECT_FALSE(window.PaintBox1->isVisible());
    EXPECT_TRUE(window.xLabel->isVisible());
    EXPECT_TRUE(window.yLabel->isVisible());
}

TEST(Credits, RowsAreFilledInTheColourThePageIsDrawnIn)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    window.popTaskAbout->trigger();
    QImage rolled;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (window.PaintBox1->isVisible() && ++ticks == 50)
            rolled = window.PageControl->grab().toImage();
    });
    ticker.start(20);
    window.imgIcon1MouseDown(window.imgIcon1, Qt::LeftButton, Qt::ShiftModifier, 1, 1);
    ASSERT_FALSE(rolled.isNull());

    const QRect box(window.PaintBox1->mapTo(window.PageControl, QPoint()),
                    window.PaintBox1->size());
    // Left of x = 20 the roll draws nothing, so the page shows through there.
    const std::string page =
        rolled.pixelColor(box.left() + 5, box.center().y()).name().toStdString();
    ASSERT_NE(page, window.tabAbout->palette().color(QPalette::Window).name().toStdString())
        << "the style draws the page in its window colour, so no fill could show";
    bool textShown = false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            textShown |= qGray(rolled.pixel(x, y)) < 128;
        // Every row starts with a blank, so this strip holds the rows' fill alone.
        for (int x = box.left() + 21; x <= box.left() + 25; ++x)
            ASSERT_EQ(rolled.pixelColor(x, y).name().toStdString(), page)
                << "at " << x - box.left() << "," << y - box.top();
    }
    EXPECT_TRUE(textShown);
}

TEST(WaitWithMessages, ReturnsAfterItsDeadlineRunningEventsWithoutSpinning)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    const QDateTime before = QDateTime::currentDateTime();
    const std::clock_t cpuBefore = std::clock();
    WaitWithMessages(0, 300);
    const std::clock_t cpuAfter = std::clock();

    EXPECT_GE(before.msecsTo(QDateTime::currentDateTime()), 300);
    EXPECT_GE(ticks, 5);
    // A spinning wait would use the whole 300 ms of processor time.
    EXPECT_LT(double(cpuAfter - cpuBefore) / CLOCKS_PER_SEC, 0.15);
}

TEST(WaitWithMessages, AZeroDurationProcessesNothing)
{
    bool ran = false;
    // Tied to an object of this test: the timer, never run here, must not fire into a later
    // test and write to this test's ended frame.
    QObject context;
    QTimer::singleShot(0, &context, [&] { ran = true; });
    WaitWithMessages(0, 0);
    EXPECT_FALSE(ran);
}

// Each row as the roll draws it, black on white, unclipped: the rightmost column it inks, in
// the box's pixels, at the given scale.
int inkRight(const QString& row, const QFont& font, qreal scale)
{
    const QFontMetrics metrics(font);
    const int width = creditRowLeft + metrics.horizontalAdvance(row) + 40;
    QImage image(QSize(width, metrics.height()) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(creditRowLeft, 0, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     row);
    painter.end();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                right = std::max(right, x);
    return right < 0 ? -1 : int(right / scale);
}

// In the face the roll gets, and in the one that stands in for Arial where no face made to
// its measure is installed, the widest.
TEST(Credits, EveryRowFitsTheBoxAtOneAndTwiceTheScale)
{
    QFont standIn = creditsFont();
    standIn.setFamily(u"DejaVu Sans"_s);
    for (const QFont& font : {creditsFont(), standIn}) {
        for (const qreal scale : {1.0, 2.0}) {
            for (const char* row : creditRows) {
                const int right = inkRight(QString::fromLatin1(row), font, scale);
                EXPECT_LT(right, creditBoxWidth - 1)
                    << "\"" << row << "\" in " << QFontInfo(font).family().toStdString() << " at "
                    << scale << "x";
            }
        }
    }
}
