// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/StrToInt.h"

#include "platform/core/FrameworkError.h"

#include <limits>

namespace nuv {

// Reads blanks, a sign and digits in one pass; whatever stops the scan before the end of the text
// makes it throw.
int StrToInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    // One larger for negatives, so that -2147483648 is accepted.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 value = 0;
    const qsizetype firstDigit = i;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        // Stopping here leaves i on a digit, so the test below rejects the number, and value stays
        // far from overflowing its 64 bits.
        if (value > limit)
            break;
    }
    if (i == firstDigit || i != text.size())
        throw FrameworkError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(negative ? -value : value);
}

} // namespace nuv
