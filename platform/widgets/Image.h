// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>

namespace nuv {

// A picture holder: draws its picture at its top left corner over the parent's
// background (it paints no background of its own) and, with AutoSize, takes the
// picture's size whenever the picture is set. Tag is a free number for its owner.
class Image : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)

public:
    explicit Image(QWidget* parent = nullptr);

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);

Q_SIGNALS:
    // A mouse button went down on the image; x and y are relative to the image.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fitToPicture();

    QPixmap m_picture;
    int m_tag = 0;
    bool m_autoSize = false;
};

} // namespace nuv
