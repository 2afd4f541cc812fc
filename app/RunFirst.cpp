// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunFirst.h"

#include <QApplication>

namespace nuv {

void RunFirst()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace nuv
