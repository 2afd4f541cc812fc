#include "platform/ini/ProfileText.h"

#include <QList>

namespace nuv {

namespace {

struct Line
{
    QByteArray content; // without its line ending
    QByteArray ending;  // "\n", "\r\n", or empty for a last line without one
};

QList<Line> splitLines(const QByteArray& text)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype newline = text.indexOf('\n', start);
        if (newline < 0) {
            lines.append({text.mid(start), {}});
            break;
        }
        const bool crlf = newline > start && text[newline - 1] == '\r';
        const qsizetype end = crlf ? newline - 1 : newline;
        lines.append({text.mid(start, end - start), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    return lines;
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

ParsedLine parseLine(const QByteArray& content, bool firstLine)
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

// Where a section and a key stand among the lines; -1 for what is absent.
struct Position
{
    qsizetype section = -1;
    qsizetype lastOfSection = -1; // its last non-blank line, the header when it has none
    qsizetype key = -1;
    QString keyName; // as the file spells it
};

Position locate(const QList<Line>& lines, const QString& section, const QString& key)
{
    Position at;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine line = parseLine(lines[i].content, i == 0);
        if (line.kind == ParsedLine::Section) {
            if (at.section >= 0)
                break;
            if (sameName(line.name, section))
                at.section = at.lastOfSection = i;
            continue;
        }
        if (at.section < 0)
            continue;
        if (!trimmedOfBlanks(QString::fromUtf8(lines[i].content)).isEmpty())
            at.lastOfSection = i;
        if (line.kind == ParsedLine::Key && sameName(line.name, key)) {
            at.key = i;
            at.keyName = line.name;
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

QByteArray newlineOf(const QList<Line>& lines)
{
    for (const Line& line : lines)
        if (!line.ending.isEmpty())
            return line.ending;
    return "\n";
}

QByteArray joinLines(const QList<Line>& lines)
{
    QByteArray text;
    for (const Line& line : lines)
        text += line.content + line.ending;
    return text;
}

} // namespace

std::optional<QString> profileValue(const QByteArray& text, const QString& section,
                                    const QString& key)
{
    const QList<Line> lines = splitLines(text);
    const Position at = locate(lines, section, key);
    if (at.key < 0)
        return std::nullopt;
    return parseLine(lines[at.key].content, at.key == 0).value;
}

QByteArray withProfileValue(const QByteArray& text, const QString& section, const QString& key,
                            const QString& value)
{
    QList<Line> lines = splitLines(text);
    const QByteArray newline = newlineOf(lines);
    const Position at = locate(lines, section, key);
    const auto keyLine = [&](const QString& name) {
        return Line{(name + u'=' + valueForWriting(value)).toUtf8(), newline};
    };

    if (at.key >= 0) {
        lines[at.key].content = keyLine(at.keyName).content;
        return joinLines(lines);
    }
    qsizetype insertAt = lines.size();
    QList<Line> added;
    if (at.section >= 0) {
        insertAt = at.lastOfSection + 1;
    } else {
        added.append({(u'[' + section + u']').toUtf8(), newline});
    }
    added.append(keyLine(key));
    // The line before the new ones may be a last line without its line ending.
    if (insertAt > 0 && lines[insertAt - 1].ending.isEmpty())
        lines[insertAt - 1].ending = newline;
    for (qsizetype i = 0; i < added.size(); ++i)
        lines.insert(insertAt + i, added[i]);
    return joinLines(lines);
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
