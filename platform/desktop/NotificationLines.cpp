// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/NotificationLines.h"

#include <QStringList>
#include <QStringView>

#include <vector>

namespace nuv {

namespace {

// Where each character of a line starts, and the line's end: a surrogate pair, and with
// markup an entity, is one character.
std::vector<qsizetype> characterStarts(QStringView line, bool markup)
{
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < line.size();) {
        starts.push_back(i);
        if (markup && line.at(i) == u'&') {
            const qsizetype end = line.indexOf(u';', i);
            i = end < 0 ? i + 1 : end + 1;
        } else if (line.at(i).isHighSurrogate() && i + 1 < line.size() &&
                   line.at(i + 1).isLowSurrogate()) {
            i += 2;
        } else {
            ++i;
        }
    }
    starts.push_back(line.size());
    return starts;
}

bool breaksAfter(QChar c)
{
    return c == u'@' || c == u'.' || c == u'/' || c == u'-' || c == u'_';
}

// One line of the body in lines of at most NotificationLineLength characters; spare counts
// down the characters that breaks inside words may still add.
QString foldedLine(QStringView line, bool markup, qsizetype& spare)
{
    const std::vector<qsizetype> at = characterStarts(line, markup);
    const auto count = static_cast<qsizetype>(at.size()) - 1;
    const auto isSpace = [&](qsizetype k) { return line.at(at[k]) == u' '; };
    const auto text = [&](qsizetype from, qsizetype to) {
        return line.mid(at[from], at[to] - at[from]).toString();
    };
    QString out;
    qsizetype begin = 0;
    while (count - begin > NotificationLineLength) {
        // A space just past the longest line that fits ends that line as well.
        qsizetype cut = begin + NotificationLineLength;
        while (cut > begin && !isSpace(cut))
            --cut;
        if (cut == begin && spare > 0) {
            // A word longer than a line: it breaks after its last joint that fits, or where
            // the line is full.
            qsizetype end = begin + NotificationLineLength - 1;
            while (end > begin && !breaksAfter(line.at(at[end])))
                --end;
            end = end > begin ? end + 1 : begin + NotificationLineLength;
            out += text(begin, end) + u'\n';
            --spare;
            begin = end;
            continue;
        }
        if (cut == begin) {
            // No character left to add: the word stays whole, and the line breaks after it.
            cut = begin + NotificationLineLength;
            while (cut < count && !isSpace(cut))
                ++cut;
            if (cut == count)
                break;
        }
        out += text(begin, cut) + u'\n';
        begin = cut + 1;
    }
    return out + text(begin, count);
}

} // namespace

QString notificationLines(const QString& body, bool markup, qsizetype limit)
{
    qsizetype spare = limit - body.size();
    QStringList lines;
    for (const QStringView line : QStringView(body).split(u'\n'))
        lines << foldedLine(line, markup, spare);
    return lines.join(u'\n');
}

} // namespace nuv
