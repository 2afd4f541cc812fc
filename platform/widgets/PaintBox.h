// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>

namespace nuv {

// A drawing surface with no painting of its own. Code draws on Canvas(), a pixmap the
// size of the box, so everything drawn is clipped to the box and stays until drawn
// over; Flush() shows it at once. Hiding the box wipes the canvas, so the next showing
// starts from the parent's normal look.
class PaintBox : public QWidget
{
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);

    QPixmap& Canvas();
    void Flush();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPixmap m_canvas;
};

} // namespace nuv
