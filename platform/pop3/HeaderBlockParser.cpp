// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/HeaderBlockParser.h"

#include "platform/pop3/EncodedWords.h"

#include "platform/core/TextFromOutside.h"

#include <algorithm>

namespace nuv::pop3 {

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The field name before the colon: printable ASCII without the colon. White space between
// the name and the colon (an obsolete form) is allowed and not part of the name.
qsizetype nameLength(const QByteArray& line, qsizetype colon)
{
    qsizetype end = colon;
    while (end > 0 && isWhiteSpace(line[end - 1]))
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 33 || c > 126)
            return 0;
    }
    return end;
}

QByteArrayView trimmedWhiteSpace(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isWhiteSpace(bytes[begin]))
        ++begin;
    while (end > begin && isWhiteSpace(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

// A decoded value as one line of text: an encoded word may hold any character, so controls
// and line breaks become spaces and the bidi embedding, override and isolate characters go.
// A value then can neither make a line of its own nor reorder the text shown after it.
QString asOneLine(QString value)
{
    const auto needsChange = [](QChar c) {
        return isBidiEmbeddingOrIsolate(c.unicode()) || isControlOrLineBreak(c.unicode());
    };
    if (std::none_of(value.cbegin(), value.cend(), needsChange))
        return value;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t unit = value.at(i).unicode();
        if (isBidiEmbeddingOrIsolate(unit))
            continue;
        value[kept++] = isControlOrLineBreak(unit) ? QChar(u' ') : QChar(unit);
    }
    value.truncate(kept);
    return value;
}

// The name as text. The names that nearly every message uses are shared, static text: most
// blocks repeat the same few, and each name of its own is one more allocation for every
// header of every message kept.
QString fieldName(QByteArrayView name)
{
    static const QString common[] = {
        QStringLiteral("From"),         QStringLiteral("To"),
        QStringLiteral("Cc"),           QStringLiteral("Subject"),
        QStringLiteral("Date"),         QStringLiteral("Message-ID"),
        QStringLiteral("Message-Id"),   QStringLiteral("Reply-To"),
        QStringLiteral("Sender"),       QStringLiteral("Received"),
        QStringLiteral("Return-Path"),  QStringLiteral("Delivered-To"),
        QStringLiteral("MIME-Version"), QStringLiteral("Content-Type"),
        QStringLiteral("References"),   QStringLiteral("In-Reply-To"),
    };
    const QLatin1StringView latin1(name);
    for (const QString& known : common) {
        if (known.size() == latin1.size() && known == latin1)
            return known;
    }
    return QString(latin1);
}

} // namespace

HeaderBlockParser::Result HeaderBlockParser::addLine(const QByteArray& line)
{
    m_size += line.size() + 2;
    if (m_size > m_limits.maxBlockSize)
        return Result::TooLarge;
    if (line.isEmpty())
        return Result::EndOfHeaders;
    if (isWhiteSpace(line[0])) {
        if (m_headers.isEmpty())
            return Result::NotAHeader;
        // Unfolding removes the line break and keeps the white space that follows it.
        m_headers.back().line += line;
        return Result::Added;
    }
    const qsizetype colon = line.indexOf(':');
    const qsizetype length = colon > 0 ? nameLength(line, colon) : 0;
    if (length == 0)
        return Result::NotAHeader;
    if (m_headers.size() >= m_limits.maxCount)
        return Result::TooMany;
    m_headers.append({line, length, colon + 1});
    return Result::Added;
}

QList<DocHeader> HeaderBlockParser::finish() const
{
    QList<DocHeader> headers;
    headers.reserve(m_headers.size());
    for (const RawHeader& raw : m_headers) {
        const QByteArrayView line(raw.line);
        headers.append(
            {fieldName(line.first(raw.nameLength)),
             asOneLine(decodeHeaderValue(trimmedWhiteSpace(line.sliced(raw.valueStart))))});
    }
    return headers;
}

} // namespace nuv::pop3
