// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Image.h"

#include <QMouseEvent>
#include <QPainter>

namespace nuv {

// A child widget that fills no background lets the page show through the picture's
// transparent parts.
Image::Image(QWidget* parent) : QWidget(parent) {}

void Image::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    fitToPicture();
}

void Image::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    fitToPicture();
    update();
}

// Without a picture the image keeps the size it was given.
void Image::fitToPicture()
{
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.deviceIndependentSize().toSize());
}

void Image::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void Image::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Q_EMIT MouseDown(event->button(), event->modifiers(), at.x(), at.y());
    QWidget::mousePressEvent(event);
}

} // namespace nuv
