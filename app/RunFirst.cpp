/*
 * Sets a static Qt flag, which needs no application object.
 */
#include "app/RunFirst.h"

#include <QApplication>

namespace nuv {

void RunFirst()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace nuv
