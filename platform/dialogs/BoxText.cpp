// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/BoxText.h"

#include <QTextBoundaryFinder>

namespace nuv {

namespace {

constexpr QChar ellipsis = u'\u2026';
constexpr QChar zeroWidthSpace = u'\u200B';

// Everything the label may lay out as a new line. '\r' is drawn as a space today but
// counts, so that the bound holds however it is drawn.
bool isLineEnd(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// A tab takes up to a tab stop: the room of about eight characters.
constexpr qsizetype tabLength = 8;

// The last character boundary at or before the position (a character made of more units
// than the length bound goes whole).
qsizetype characterStartAtOrBefore(const QString& text, qsizetype position)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(position);
    return characters.isAtBoundary() ? position : characters.toPreviousBoundary();
}

// Where the text must end: before the unit that would make it too long, or before the line
// end that would start one line too many.
qsizetype cutPosition(const QString& text)
{
    qsizetype length = 0;
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        length += c == u'\t' ? tabLength : 1;
        if (length > maxBoxTextLength)
            return characterStartAtOrBefore(text, i);
        if (!isLineEnd(c))
            continue;
        if (++lines > maxBoxTextLines)
            return i;
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    return text.size();
}

// Counts the characters since the last place the label may break, spaces aside (they hang
// at a line's end), and puts a zero-width space before the one that would make a run too
// long.
QString withBreakOpportunities(const QString& text)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QString result;
    qsizetype copied = 0;
    int run = 0;
    for (qsizetype from = 0, to = characters.toNextBoundary(); to != -1;
         from = to, to = characters.toNextBoundary()) {
        if (text.at(from).isSpace())
            continue;
        breaks.setPosition(from);
        if (breaks.isAtBoundary())
            run = 0;
        if (run == maxBoxTextRun) {
            result += QStringView(text).sliced(copied, from - copied);
            result += zeroWidthSpace;
            copied = from;
            run = 0;
        }
        ++run;
    }
    if (copied == 0)
        return text;
    result += QStringView(text).sliced(copied);
    return result;
}

} // namespace

QString boundedBoxText(const QString& text)
{
    const qsizetype cut = cutPosition(text);
    if (cut == text.size())
        return withBreakOpportunities(text);
    return withBreakOpportunities(text.first(cut) + ellipsis);
}

} // namespace nuv
