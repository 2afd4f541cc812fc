// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/ApplicationTitle.h"

namespace nuv {

namespace {
// A function-local static holds the one title that getter and setter share; it is empty until set.
QString& title()
{
    static QString value;
    return value;
}
} // namespace

QString applicationTitle()
{
    return title();
}

void setApplicationTitle(const QString& newTitle)
{
    title() = newTitle;
}

} // namespace nuv
