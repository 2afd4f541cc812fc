// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "notify/CreditsRoll.h"
#include "notify/PageColour.h"
#include "notify/WaitWithMessages.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace nuv {

// Rolls the credit rows up through the paint box, started by a left click on the icon with Shift
// held. The roll runs inside the click handler, which returns only after the last frame; each
// frame is drawn to the canvas, flushed and followed by a short wait in which other events are
// handled.
void TfrmPOP3::imgIcon1MouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int,
                                 int)
{
    if (Button == Qt::LeftButton && Shift.testFlag(Qt::ShiftModifier))
        RollCredits();
}

void TfrmPOP3::RollCredits()
{
    xLabel->hide();
    yLabel->hide();
    PaintBox1->show();
    const QFont font = creditsFont();
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const QColor background = pageColourBehind(PageControl, PaintBox1);

    // With h = 30 this gives 401 frames: in the last, k = 400, row 10 has its top at -30 and has
    // just left the box.
    const int frames = creditFrameCount(h);
    for (int k = 0; k < frames; ++k) {
        {
            // Rows are drawn opaque, so each frame paints over the last; nothing is erased.
            QPainter painter(&PaintBox1->Canvas());
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (int r = 1; r <= int(creditRows.size()); ++r) {
                const QString row = QString::fromLatin1(creditRows[r - 1]);
                const QRect cell(creditRowLeft, creditRowTop(k, r, h),
                                 metrics.horizontalAdvance(row), h);
                painter.fillRect(cell, background);
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, row);
            }
        }
        // The painter's block has ended by here, so the frame is complete when it is flushed.
        PaintBox1->Flush();
        WaitWithMessages(0, 5);
    }

    PaintBox1->hide();
    xLabel->show();
    yLabel->show();
}

} // namespace nuv
