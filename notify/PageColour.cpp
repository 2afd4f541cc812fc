// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/PageColour.h"

#include <QImage>
#include <QWidget>

namespace nuv {

// Renders a single pixel of the page control, under the centre of the control, which must be its
// descendant; children are left out, so the control's own text is not sampled.
QColor pageColourBehind(QWidget* pageControl, const QWidget* control)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    const QPoint at = control->mapTo(pageControl, control->rect().center());
    pageControl->render(&pixel, QPoint(), QRegion(at.x(), at.y(), 1, 1),
                        QWidget::DrawWindowBackground);
    return pixel.pixelColor(0, 0);
}

} // namespace nuv
