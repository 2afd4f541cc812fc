// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/UniqueIdList.h"

#include <QHash>
#include <algorithm>

namespace nuv::pop3 {

namespace {

// The message number of a listing line, or 0 when it is not 1 to 10 digits.
qint64 leadingNumber(const QByteArray& line, qsizetype digits)
{
    // Ten digits reach at most 9999999999, far inside qint64, so the sum below cannot overflow.
    // Whether the number names a message is left to addLine.
    if (digits == 0 || digits > 10)
        return 0;
    qint64 number = 0;
    for (qsizetype i = 0; i < digits; ++i)
        number = number * 10 + (line[i] - '0');
    return number;
}

bool isIdCharacter(char c)
{
    return c >= 0x21 && c <= 0x7e;
}

} // namespace

// One slot per message that can be named: a count of 70000 gives 65535 slots, a negative one none.
// The count itself is kept unclamped, because it bounds the lines.
UniqueIdList::UniqueIdList(qint64 messageCount)
    : m_messageCount(messageCount),
      m_ids(qsizetype(std::clamp<qint64>(messageCount, 0, maxMessageNumber))),
      m_listedTwice(size_t(m_ids.size()), false)
{}

UniqueIdList::Result UniqueIdList::addLine(const QByteArray& line)
{
    // Counted before the line is looked at, so ignored lines use up the allowance too: with two
    // messages, a third line is TooMany whatever it holds.
    if (++m_lines > m_messageCount)
        return Result::TooMany;
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    qsizetype idStart = digits;
    while (idStart < line.size() && line[idStart] == ' ')
        ++idStart;
    qsizetype idEnd = line.size();
    while (idEnd > idStart && (line[idEnd - 1] == ' ' || line[idEnd - 1] == '\t'))
        --idEnd;
    const qint64 number = leadingNumber(line, digits);
    const qsizetype length = idEnd - idStart;
    // For "5 abc", digits is 1, idStart 2 and length 3. In "12abc" no space follows the number, so
    // idStart equals digits and the line is ignored.
    if (number < 1 || number > m_ids.size() || idStart == digits || length < 1 ||
        length > maxIdLength)
        return Result::Ignored;
    const QByteArray id = line.sliced(idStart, length);
    if (!std::all_of(id.cbegin(), id.cend(), isIdCharacter))
        return Result::Ignored;
    const auto index = qsizetype(number - 1);
    // The flag outlives the cleared id. Without it, a third line for the same message would find
    // the slot empty and fill it again.
    if (!m_ids[index].isEmpty() || m_listedTwice[size_t(index)]) {
        m_listedTwice[size_t(index)] = true;
        m_ids[index].clear();
        return Result::Ignored;
    }
    m_ids[index] = id;
    return Result::Added;
}

QList<QByteArray> UniqueIdList::finish() const
{
    // Sized for every id at once: grown step by step, the hash of a 65,535-message listing
    // held the window's loop twice as long.
    QHash<QByteArray, int> uses;
    uses.reserve(m_ids.size());
    bool shared = false;
    for (const QByteArray& id : m_ids) {
        if (!id.isEmpty())
            shared = ++uses[id] > 1 || shared;
    }
    // Without a repeated id the list goes back as it is, its data shared rather than copied.
    if (!shared)
        return m_ids;
    // The counts stay as taken from m_ids while ids are cleared here, so all holders of a shared
    // id lose it: A, B, A becomes empty, B, empty.
    QList<QByteArray> ids = m_ids;
    for (QByteArray& id : ids) {
        if (!id.isEmpty() && uses.value(id) > 1)
            id.clear();
    }
    return ids;
}

} // namespace nuv::pop3
