// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace nuv {

// Which messages of a check are new: those whose identity was not among the messages of the
// last check that ran to its end. Before the first such check every message is new. Kept in
// memory only.
class NewMail
{
public:
    void beginCheck();
    // identity: the server's unique id, else the Message-ID, else the header line itself.
    void addMessage(const QString& identity, const QString& headerLine);
    // The check ran to its end: the header lines of its new messages, in order; its
    // messages become the ones the next check is compared with.
    QStringList finishCheck();

private:
    QSet<QString> m_last;
    QSet<QString> m_current;
    QStringList m_newLines;
};

// The body of a notification about new messages: the first five header lines, each cut at
// 200 characters, then how many more there are.
QString newMailBody(const QStringList& headerLines);

} // namespace nuv
