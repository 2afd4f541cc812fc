// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

namespace nuv::pop3 {

// Collects the lines of a LIST answer into each message's size. As with the unique ids, only
// what a caller can use is held: sizes of 1 to 10 digits for message numbers 1 to the
// mailbox's count that a 16-bit request can name, and no more lines than the mailbox has
// messages. A message listed twice has no known size.
class MessageSizeList
{
public:
    static constexpr qint64 maxMessageNumber = 65535;

    enum class Result
    {
        Added,
        Ignored,
        TooMany, // more lines than the mailbox has messages
    };

    explicit MessageSizeList(qint64 messageCount);

    // One line of the listing, "number size", without its line ending.
    Result addLine(const QByteArray& line);
    // The size of message n at index n - 1, -1 where unknown.
    QList<qint64> finish() const;

private:
    qint64 m_messageCount;
    qint64 m_lines = 0;
    QList<qint64> m_sizes;
};

} // namespace nuv::pop3
