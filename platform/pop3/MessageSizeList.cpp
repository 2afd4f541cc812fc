// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/MessageSizeList.h"

#include <algorithm>

namespace nuv::pop3 {

namespace {

// A run of 1 to 10 digits as a number, or -1.
qint64 number(const QByteArray& word)
{
    if (word.isEmpty() || word.size() > 10)
        return -1;
    qint64 value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

MessageSizeList::MessageSizeList(qint64 messageCount)
    : m_messageCount(messageCount),
      m_sizes(qsizetype(std::clamp<qint64>(messageCount, 0, maxMessageNumber)), -1)
{}

MessageSizeList::Result MessageSizeList::addLine(const QByteArray& line)
{
    if (++m_lines > m_messageCount)
        return Result::TooMany;
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 2)
        return Result::Ignored;
    const qint64 message = number(words[0]);
    const qint64 size = number(words[1]);
    if (message < 1 || message > m_sizes.size() || size < 0)
        return Result::Ignored;
    qint64& kept = m_sizes[qsizetype(message - 1)];
    // -2 marks a message listed twice, so a third line cannot make it known again.
    kept = kept == -1 ? size : -2;
    return kept >= 0 ? Result::Added : Result::Ignored;
}

QList<qint64> MessageSizeList::finish() const
{
    QList<qint64> sizes = m_sizes;
    std::replace(sizes.begin(), sizes.end(), qint64(-2), qint64(-1));
    return sizes;
}

} // namespace nuv::pop3
