// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// Around the making of the application object, which connects to the display. Where the
// display named cannot be reached, Qt gives up with words of its own and an abort; in its
// place the program ends with the given line on the error stream and exit code 1, as a start
// without any display does. Qt's messages meanwhile are held back, and passed on at the end
// of a start that went well.
class DisplayStart
{
public:
    explicit DisplayStart(const QString& unreachableLine);
    ~DisplayStart();
    DisplayStart(const DisplayStart&) = delete;
    DisplayStart& operator=(const DisplayStart&) = delete;
};

} // namespace nuv
