// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <vector>

namespace nuv::pop3 {

// Collects the lines of a UIDL listing into each message's unique id. The server decides what
// it sends, so only what a caller can use is held: ids of 1 to 70 characters 0x21-0x7E, for
// message numbers 1 to the mailbox's count that a 16-bit request can name, and no more lines
// than the mailbox has messages. An id that does not name one message alone (two messages
// share it, or a message is listed twice) is dropped, so an id never points at the wrong one.
class UniqueIdList
{
public:
    static constexpr qsizetype maxIdLength = 70;
    static constexpr qint64 maxMessageNumber = 65535;

    enum class Result
    {
        Added,
        Ignored, // not a listing line, an id out of shape or a number out of range
        TooMany, // more lines than the mailbox has messages
    };

    explicit UniqueIdList(qint64 messageCount);

    // One line of the listing, "number id", without its line ending.
    Result addLine(const QByteArray& line);
    // The id of message n at index n - 1, empty where unknown.
    QList<QByteArray> finish() const;

private:
    qint64 m_messageCount;
    qint64 m_lines = 0;
    QList<QByteArray> m_ids;
    std::vector<bool> m_listedTwice;
};

} // namespace nuv::pop3
