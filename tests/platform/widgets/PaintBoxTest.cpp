// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PaintBox.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints into a box's canvas, flushes it and reads pixels back from both the canvas and a grab of
// the page around it.
TEST(PaintBox, CanvasIsTheBoxClippedAndShownOnFlushThenWipedWhenHidden)
{
    QWidget page;
    page.resize(400, 200);
    auto* box = new nuv::PaintBox(&page);
    box->setGeometry(27, 90, 328, 95);
    page.show();
    QApplication::processEvents();

    QPixmap& canvas = box->Canvas();
    EXPECT_EQ(canvas.deviceIndependentSize().toSize(), QSize(328, 95));
    EXPECT_EQ(canvas.toImage().pixelColor(5, 5).alpha(), 0);
    {
        // The painter's scope ends before the flush, so painting on the canvas is finished by
        // then.
        QPainter painter(&canvas);
        painter.fillRect(QRect(-50, -50, 100, 100), Qt::black); // partly outside the box
    }
    box->Flush();
    const QImage shot = page.grab().toImage();
    EXPECT_EQ(shot.pixelColor(27 + 10, 90 + 10), QColor(Qt::black));
    // This is (-7, -5) seen from the box: inside the filled rectangle but outside the box.
    EXPECT_NE(shot.pixelColor(20, 85), QColor(Qt::black));

    box->hide();
    box->show();
    EXPECT_EQ(box->Canvas().toImage().pixelColor(10, 10).alpha(), 0);
}

} // namespace
