// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/ResponseReader.h"

#include <cstring>

namespace nuv::pop3 {

namespace {

// The first dot in [from, end) that follows a line feed, or nullptr. The byte before from
// must be readable. Dots are far rarer than line breaks, so this looks for the dots.
const char* dotAfterLineBreak(const char* from, const char* end)
{
    while (from < end) {
        const auto* dot = static_cast<const char*>(std::memchr(from, '.', size_t(end - from)));
        if (!dot || dot[-1] == '\n')
            return dot;
        from = dot + 1;
    }
    return nullptr;
}

} // namespace

void ResponseReader::append(const QByteArray& bytes)
{
    if (m_pos == m_buffer.size()) {
        // Nothing left over: share the caller's buffer instead of copying it.
        m_buffer = bytes;
        m_pos = 0;
        return;
    }
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes);
}

void ResponseReader::clear()
{
    m_buffer.clear();
    m_pos = 0;
    m_atLineStart = true;
}

void ResponseReader::consumeTo(qsizetype position)
{
    m_pos = position;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
}

ResponseReader::Result ResponseReader::takeLine(QByteArray& line, qsizetype maxLength)
{
    const char* begin = m_buffer.constData() + m_pos;
    const qsizetype available = m_buffer.size() - m_pos;
    const void* newline = std::memchr(begin, '\n', size_t(available));
    if (!newline) {
        // Room for the line ending: a line of exactly maxLength may still be incomplete.
        return available > maxLength + 1 ? Result::TooLong : Result::NeedMore;
    }
    qsizetype length = static_cast<const char*>(newline) - begin;
    const qsizetype consumed = length + 1;
    if (length > 0 && begin[length - 1] == '\r')
        --length;
    if (length > maxLength)
        return Result::TooLong;
    line = QByteArray(begin, length);
    consumeTo(m_pos + consumed);
    return Result::Line;
}

ResponseReader::Result ResponseReader::readLine(QByteArray& line, qsizetype maxLength)
{
    return takeLine(line, maxLength);
}

ResponseReader::Result ResponseReader::readMultiLineLine(QByteArray& line, qsizetype maxLength)
{
    // One more byte for a stuffed dot.
    const Result result = takeLine(line, maxLength + 1);
    if (result != Result::Line)
        return result;
    if (line.startsWith('.')) {
        if (line.size() == 1)
            return Result::End;
        line.remove(0, 1);
    }
    if (line.size() > maxLength)
        return Result::TooLong;
    m_atLineStart = true;
    return Result::Line;
}

void ResponseReader::appendRange(QByteArray& out, qsizetype from, qsizetype to) const
{
    if (from == to)
        return;
    if (out.isEmpty() && from == 0 && to == m_buffer.size())
        out = m_buffer; // shares, no copy
    else
        out.append(m_buffer.constData() + from, to - from);
}

ResponseReader::Result ResponseReader::readMultiLineData(QByteArray& data)
{
    data.clear();
    const char* buffer = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    qsizetype i = m_pos;
    qsizetype segmentStart = i;
    while (i < size) {
        if (m_atLineStart) {
            if (buffer[i] == '.') {
                // The terminating line or a stuffed dot; either needs the next byte(s).
                if (i + 1 >= size)
                    break;
                if (buffer[i + 1] == '\n' ||
                    (buffer[i + 1] == '\r' && i + 2 < size && buffer[i + 2] == '\n')) {
                    appendRange(data, segmentStart, i);
                    consumeTo(i + (buffer[i + 1] == '\n' ? 2 : 3));
                    m_atLineStart = true;
                    return Result::End;
                }
                if (buffer[i + 1] == '\r' && i + 2 >= size)
                    break;
                appendRange(data, segmentStart, i);
                segmentStart = ++i;
            }
            m_atLineStart = false;
        }
        // Only a line that starts with a dot needs a closer look.
        const char* dot = dotAfterLineBreak(buffer + i + 1, buffer + size);
        if (!dot) {
            m_atLineStart = buffer[size - 1] == '\n';
            i = size;
            break;
        }
        i = dot - buffer;
        m_atLineStart = true;
    }
    appendRange(data, segmentStart, i);
    consumeTo(i);
    return Result::Data;
}

} // namespace nuv::pop3
