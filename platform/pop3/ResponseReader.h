// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace nuv::pop3 {

// Splits the bytes a POP3 server sends into single-line responses and the contents of
// multi-line responses (dot-unstuffed, up to the terminating line). It holds only what has
// not been taken yet, so a multi-line response can be streamed whatever its size.
class ResponseReader
{
public:
    enum class Result
    {
        Line,     // a line was taken
        Data,     // data was taken and the response goes on
        End,      // the terminating line of a multi-line response was taken
        NeedMore, // nothing complete is buffered
        TooLong,  // the line exceeds the given maximum length
    };

    void append(const QByteArray& bytes);
    void clear();
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

    // A single-line response without its line ending.
    Result readLine(QByteArray& line, qsizetype maxLength);

    // Call after the status line of a multi-line response.
    void beginMultiLine() { m_atLineStart = true; }
    // One line of a multi-line response, unstuffed, without its line ending; End at the
    // terminating line.
    Result readMultiLineLine(QByteArray& line, qsizetype maxLength);
    // Everything buffered of a multi-line response, unstuffed, line endings kept. End once the
    // terminating line has been taken (data then holds the bytes before it), else Data.
    Result readMultiLineData(QByteArray& data);

private:
    Result takeLine(QByteArray& line, qsizetype maxLength);
    void appendRange(QByteArray& out, qsizetype from, qsizetype to) const;
    void consumeTo(qsizetype position);

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atLineStart = true;
};

} // namespace nuv::pop3
