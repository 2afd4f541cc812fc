// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Ipopct.h"

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>

namespace nuv::pop3 {

// Collects the header block of a message line by line: folded lines are unfolded, names
// kept as received, values decoded to one line of text when the block is finished. Bounded in size
// and count, because the server decides what it sends.
class HeaderBlockParser
{
public:
    struct Limits
    {
        qsizetype maxBlockSize = qsizetype{256} * 1024; // bytes, line endings included
        int maxCount = 1000;
    };

    enum class Result
    {
        Added,        // the line was a header line or its continuation
        EndOfHeaders, // the empty line that ends the block
        NotAHeader,   // the line belongs to the body: the message has no (more) header lines
        TooLarge,     // the block exceeds maxBlockSize
        TooMany,      // the block holds more than maxCount headers
    };

    HeaderBlockParser() = default;
    explicit HeaderBlockParser(Limits limits) : m_limits(limits) {}

    // A line of the block without its line ending.
    Result addLine(const QByteArray& line);
    // The headers collected so far, decoded.
    QList<DocHeader> finish() const;

private:
    // A header as received: its first line with the continuation lines appended, the name at
    // its start and the value after the colon. The line is the caller's, shared, not copied.
    struct RawHeader
    {
        QByteArray line;
        qsizetype nameLength = 0;
        qsizetype valueStart = 0;
    };

    Limits m_limits;
    // Room for the headers of most messages without allocating: a parser is made per message.
    QVarLengthArray<RawHeader, 16> m_headers;
    qsizetype m_size = 0;
};

} // namespace nuv::pop3
