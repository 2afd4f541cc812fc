// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/CutMessages.h"

#include <QStringList>
#include <algorithm>

namespace nuv {

namespace {

// Numbers named in the status line at most, so that it stays one short line.
constexpr qsizetype numbersNamed = 5;

} // namespace

QString CutMessages::statusText() const
{
    if (m_numbers.size() == 1)
        return QStringLiteral("Message %1 cut: its headers are too large to read whole")
            .arg(m_numbers.first());
    QStringList named;
    for (qsizetype i = 0; i < std::min(m_numbers.size(), numbersNamed); ++i)
        named << QString::number(m_numbers[i]);
    const qsizetype more = m_numbers.size() - named.size();
    const QString last = more > 0 ? QStringLiteral("%1 more").arg(more) : named.takeLast();
    return QStringLiteral("Messages %1 and %2 cut: their headers are too large to read whole")
        .arg(named.join(QStringLiteral(", ")), last);
}

} // namespace nuv
