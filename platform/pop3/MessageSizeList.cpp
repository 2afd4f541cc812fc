// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/MessageSizeList.h"

#include <algorithm>

namespace nuv::pop3 {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The word of the line that starts at or after from, words parted by white space; from is
// moved past it. Empty when there is none.
QByteArrayView nextWord(QByteArrayView line, qsizetype& from)
{
    while (from < line.size() && isSpace(line[from]))
        ++from;
    const qsizetype start = from;
    while (from < line.size() && !isSpace(line[from]))
        ++from;
    return line.sliced(start, from - start);
}

// A run of 1 to 10 digits as a number, or -1.
qint64 number(QByteArrayView word)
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
    qsizetype position = 0;
    const QByteArrayView first = nextWord(line, position);
    const QByteArrayView second = nextWord(line, position);
    if (second.isEmpty())
        return Result::Ignored;
    const qint64 message = number(first);
    const qint64 size = number(second);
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
