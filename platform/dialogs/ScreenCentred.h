// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace nuv {

// A box placed in the middle of the screen under the mouse, whatever window owns it. It is
// placed when shown, once its size is final: Qt's own placement runs before the box has
// grown to its contents, and would centre it on its owner.
template <typename Box> class ScreenCentred : public Box
{
public:
    using Box::Box;

protected:
    void showEvent(QShowEvent* event) override
    {
        Box::showEvent(event);
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            this->move(screen->availableGeometry().center() - this->rect().center());
    }
};

} // namespace nuv
