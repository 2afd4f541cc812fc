// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/ErrorText.h"

namespace nuv {

namespace {

// Removes every leading and trailing character with a code of 32 or below.
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString formatErrorText(short number, const QString& description,
                        const pop3::ErrorCollection& errors)
{
    QString detail;
    const int count = errors.Count();
    for (int i = 1; i <= count; ++i)
        detail += QStringLiteral("\r(%1)").arg(errors.Item(i).Description);
    return QStringLiteral("%1 - %2%3").arg(number).arg(description, trimControls(detail));
}

} // namespace nuv
