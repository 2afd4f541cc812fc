// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/ProfileText.h"

#include <QByteArrayView>

namespace nuv {

namespace {

// One line of the text, by offsets: a large file is scanned only up to what a call needs and
// copied once, never split into a list of lines.
struct LineSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;  // where its content ends, before its line ending
    qsizetype next = 0; // after its line ending: "\n", "\r\n", or none for a last line
};

// The lines of text in order; false after the last.
bool nextLine(const QByteArray& text, qsizetype& position, LineSpan& line)
{
    if (position >= text.size())
        return false;
    line.begin = position;
    const qsizetype newline = text.indexOf('\n', position);
    if (newline < 0) {
        line.end = line.next = text.size();
    } else {
        const bool crlf = newline > position && text[newline - 1] == '\r';
        line.end = crlf ? newline - 1 : newline;
        line.next = newline + 1;
    }
    position = line.next;
    return true;
}

QByteArrayView contentOf(const QByteArray& text, const LineSpan& line)
{
    return QByteArrayView(text).sliced(line.begin, line.end - line.begin);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedOfBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool isEnclosedInQuotes(const QString& value)
{
    return value.size() >= 2 && isQuote(value.front()) && value.front() == value.back();
}

struct ParsedLine
{
    enum Kind
    {
        Other,
        Section,
        Key
    } kind = Other;
    QString name;
    QString value;
};

ParsedLine parseLine(QByteArrayView content, bool firstLine)
{
    QString text = QString::fromUtf8(content);
    // A file saved by an editor that marks UTF-8 still starts with its first section.
    if (firstLine && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString trimmed = trimmedOfBlanks(text);
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        const qsizetype length = close < 0 ? -1 : close - 1;
        return {ParsedLine::Section, trimmedOfBlanks(QStringView(trimmed).mid(1, length)), {}};
    }
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return {};
    QString value = trimmedOfBlanks(QStringView(trimmed).mid(equals + 1));
    if (isEnclosedInQuotes(value))
        value = value.mid(1, value.size() - 2);
    return {ParsedLine::Key, trimmedOfBlanks(QStringView(trimmed).left(equals)), value};
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section and a key stand in the text; found tells what is there.
struct Position
{
    bool sectionFound = false;
    LineSpan lastOfSection; // its last non-blank line, the header when it has none
    bool keyFound = false;
    LineSpan key;
    QString keyName; // as the file spells it
};

Position locate(const QByteArray& text, const QString& section, const QString& key)
{
    Position at;
    qsizetype position = 0;
    LineSpan line;
    for (bool first = true; nextLine(text, position, line); first = false) {
        const QByteArrayView content = contentOf(text, line);
        const ParsedLine parsed = parseLine(content, first);
        if (parsed.kind == ParsedLine::Section) {
            if (at.sectionFound)
                break;
            if (sameName(parsed.name, section)) {
                at.sectionFound = true;
                at.lastOfSection = line;
            }
            continue;
        }
        if (!at.sectionFound)
            continue;
        if (!trimmedOfBlanks(QString::fromUtf8(content)).isEmpty())
            at.lastOfSection = line;
        if (parsed.kind == ParsedLine::Key && sameName(parsed.name, key)) {
            at.keyFound = true;
            at.key = line;
            at.keyName = parsed.name;
            break;
        }
    }
    return at;
}

QString valueForWriting(QString value)
{
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    if (trimmedOfBlanks(value) != value || isEnclosedInQuotes(value))
        return u'"' + value + u'"';
    return value;
}

// The ending of the text's first line that has one.
QByteArray newlineOf(const QByteArray& text)
{
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

} // namespace

std::optional<QString> profileValue(const QByteArray& text, const QString& section,
                                    const QString& key)
{
    const Position at = locate(text, section, key);
    if (!at.keyFound)
        return std::nullopt;
    return parseLine(contentOf(text, at.key), at.key.begin == 0).value;
}

QByteArray withProfileValue(const QByteArray& text, const QString& section, const QString& key,
                            const QString& value)
{
    const QByteArray newline = newlineOf(text);
    const Position at = locate(text, section, key);
    const auto keyLine = [&](const QString& name) {
        return (name + u'=' + valueForWriting(value)).toUtf8();
    };

    QByteArray result;
    if (at.keyFound) {
        const QByteArray line = keyLine(at.keyName);
        result.reserve(text.size() - (at.key.end - at.key.begin) + line.size());
        result.append(QByteArrayView(text).first(at.key.begin)).append(line);
        result.append(QByteArrayView(text).sliced(at.key.end));
        return result;
    }
    QByteArray added;
    if (!at.sectionFound)
        added += '[' + section.toUtf8() + ']' + newline;
    added += keyLine(key) + newline;
    const qsizetype insertAt = at.sectionFound ? at.lastOfSection.next : text.size();
    // The line before the new ones may be a last line without its line ending.
    const bool endsLine = insertAt == 0 || text[insertAt - 1] == '\n';
    result.reserve(text.size() + newline.size() + added.size());
    result.append(QByteArrayView(text).first(insertAt));
    if (!endsLine)
        result.append(newline);
    result.append(added).append(QByteArrayView(text).sliced(insertAt));
    return result;
}

bool isWritableProfileName(const QString& section, const QString& key)
{
    // Names go out as UTF-8 and come back with the blanks around them dropped.
    const auto comesBackWhole = [](const QString& name) {
        return name.isValidUtf16() && trimmedOfBlanks(name) == name && !name.contains(u'\r') &&
               !name.contains(u'\n');
    };
    // A key line that starts with "[" is read as a section; decoding a line drops a byte order
    // mark at its start.
    return comesBackWhole(section) && !section.contains(u']') && comesBackWhole(key) &&
           !key.contains(u'=') && !key.startsWith(u'[') && !key.startsWith(QChar(0xFEFF));
}

} // namespace nuv
