// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/HeaderLine.h"

namespace nuv {

// Turns a message's headers into one line of text: scanHeaders picks out four values and fills the
// gaps, then buildHeaderLine joins the subject with the chosen parts.
HeaderValues scanHeaders(const pop3::DocHeaders& headers)
{
    HeaderValues values;
    const int count = headers.Count();
    // The collection counts from 1, so the last entry is Item(count).
    for (int i = 1; i <= count; ++i) {
        const pop3::DocHeader& header = headers.Item(i);
        if (header.Name == QLatin1String("Date"))
            values.date = header.Value;
        else if (header.Name == QLatin1String("From"))
            values.sender = header.Value;
        else if (header.Name == QLatin1String("Subject"))
            values.subject = header.Value;
        else if (header.Name == QLatin1String("X-Priority"))
            values.priority = header.Value;
    }
    // Tested after the loop, so a last Subject header with an empty value gets the default even
    // when an earlier one had text.
    if (values.subject.isEmpty())
        values.subject = QStringLiteral("No Subject");
    if (values.sender.isEmpty())
        values.sender = QStringLiteral("Sender Unknown");
    if (values.date.isEmpty())
        values.date = QStringLiteral("No Date");
    if (values.priority.isEmpty())
        values.priority = QStringLiteral("3 (Normal)");
    return values;
}

QString buildHeaderLine(const HeaderValues& values, HeaderLineParts parts)
{
    const QString separator = QStringLiteral(" - ");
    QString line = values.subject;
    // With from and priority chosen, a line reads "Hello - Ann - 3 (Normal)".
    if (parts.from)
        line += separator + values.sender;
    if (parts.date)
        line += separator + values.date;
    if (parts.priority)
        line += separator + values.priority;
    return line;
}

} // namespace nuv
