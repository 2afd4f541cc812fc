// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PaintBox.h"

#include <QPainter>

namespace nuv {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {}

QPixmap& PaintBox::Canvas()
{
    const qreal ratio = devicePixelRatioF();
    // A resize or a change of pixel ratio drops the drawing: a 100x50 box at ratio 2 gets a blank
    // 200x100 pixmap.
    if (m_canvas.deviceIndependentSize().toSize() != size() ||
        m_canvas.devicePixelRatio() != ratio) {
        m_canvas = QPixmap(size() * ratio);
        m_canvas.setDevicePixelRatio(ratio);
        m_canvas.fill(Qt::transparent);
    }
    return m_canvas;
}

void PaintBox::Flush()
{
    repaint();
}

void PaintBox::paintEvent(QPaintEvent*)
{
    if (m_canvas.isNull())
        return;
    QPainter painter(this);
    // Canvas() rather than m_canvas, so that after a resize a blank canvas is painted, not the old
    // drawing.
    painter.drawPixmap(0, 0, Canvas());
}

void PaintBox::hideEvent(QHideEvent* event)
{
    m_canvas = QPixmap();
    QWidget::hideEvent(event);
}

} // namespace nuv
