// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoMessages.h"

#include <QLocale>

namespace nuv::demo {

namespace {

// Builds the sample mail as raw message text from a fixed table. For each row, demoMessages takes
// the age off the given time, has mailDate format the result, and joins the headers, a blank line
// and the body. The list keeps the table's order.
struct Sample
{
    // Must fall from row to row: nothing sorts the messages later, so the table alone puts the
    // oldest first.
    int minutesAgo;
    const char* from;
    const char* subject; // as on the wire: folded or encoded where the sample shows that
    // Appended as it stands, so a non-empty value has to end each header with its own CRLF; an
    // empty one adds nothing.
    const char* extraHeaders;
    const char* body;
};

const Sample samples[] = {
    {185, "Ada Hartmann <ada@example.org>", "Welcome to the demo mailbox", "",
     "This mailbox runs on 127.0.0.1 for as long as Nuv does.\r\n"
     "Put your own server on the Server Info page and press Update to leave it.\r\n"},
    {142, "Carlos Mendes <carlos@example.com>",
     "Minutes of Tuesday's planning meeting:\r\n next steps for the spring release", "",
     "Attached are the minutes; comments by Friday, please.\r\n"},
    {97, "=?UTF-8?Q?J=C3=BCrgen_Wei=C3=9F?= <juergen@example.net>",
     "=?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4g4oCTIGRpZSBGb3RvcyBzaW5kIGRh?=", "",
     "Die Fotos vom Wochenende liegen im gemeinsamen Ordner.\r\n"},
    {54, "=?ISO-8859-1?Q?=C9lodie_Girard?= <elodie@example.net>",
     "=?ISO-8859-1?Q?Caf=E9_et_croissants_=E0_10_h?=", "", "Rendez-vous dans la petite salle.\r\n"},
    {21, "Operations <ops@example.com>", "Urgent: certificate expires today",
     "X-Priority: 1 (Highest)\r\n", "Please renew it before 18:00.\r\n"},
    {6, "Mia Svensson <mia@example.org>", "Lunch on Friday?", "",
     "Friday works for me. Noon at the usual place?\r\n"},
};

QByteArray mailDate(const QDateTime& when)
{
    // The English day and month names that mail dates use, whatever the user's locale.
    const QLocale c = QLocale::c();
    // The sign is taken apart from the digits, so that division and remainder work on a positive
    // number: an offset of -12600 seconds gives -210 minutes, then '-', 03 and 30, so "-0330".
    const int offsetMinutes = when.offsetFromUtc() / 60;
    const QString offset = QStringLiteral("%1%2%3")
                               .arg(offsetMinutes < 0 ? '-' : '+')
                               .arg(qAbs(offsetMinutes) / 60, 2, 10, QChar('0'))
                               .arg(qAbs(offsetMinutes) % 60, 2, 10, QChar('0'));
    return (c.toString(when, QStringLiteral("ddd, d MMM yyyy hh:mm:ss ")) + offset).toLatin1();
}

} // namespace

QList<QByteArray> demoMessages(const QDateTime& now)
{
    QList<QByteArray> messages;
    int number = 0;
    for (const Sample& sample : samples) {
        // The 64-bit factor keeps the product in the type addSecs takes; 185 minutes become -11100
        // seconds.
        const QDateTime when = now.addSecs(qint64{-60} * sample.minutesAgo);
        QByteArray message;
        message += "From: " + QByteArray(sample.from) + "\r\n";
        message += "To: Demo User <demo@localhost>\r\n";
        message += "Subject: " + QByteArray(sample.subject) + "\r\n";
        message += "Date: " + mailDate(when) + "\r\n";
        // The running number, from 1, keeps the identifiers within one list distinct even if two
        // rows share a time.
        message += "Message-ID: <demo-" + QByteArray::number(++number) + "." +
                   QByteArray::number(when.toSecsSinceEpoch()) + "@localhost>\r\n";
        message += sample.extraHeaders;
        message += "MIME-Version: 1.0\r\n";
        message += "Content-Type: text/plain; charset=UTF-8\r\n";
        // This empty line ends the header block; extra headers must be added before it or they
        // become body text.
        message += "\r\n";
        message += sample.body;
        messages.append(message);
    }
    return messages;
}

} // namespace nuv::demo
