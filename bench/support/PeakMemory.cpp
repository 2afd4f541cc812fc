// SPDX-License-Identifier: GPL-3.0-or-later
#include "PeakMemory.h"

#include <QFile>

namespace nuv::bench {

long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmHWM:    5324 kB" loses its six-character label and padding, leaving
        // "5324 kB", whose first word becomes the result 5324.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace nuv::bench
