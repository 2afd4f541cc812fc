// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/NotificationText.h"

#include "platform/core/TextFromOutside.h"

#include <algorithm>

namespace nuv {

namespace {

constexpr QChar Ellipsis(0x2026);

// The text as it is to be sent, one code point at a time, stopping once limit is passed
// so that a huge input costs no more than a short one.
QString shaped(const QString& text, bool keepLineBreaks, bool markup, qsizetype limit)
{
    QString out;
    out.reserve(std::min(text.size(), limit));
    // The length to cut back to when the text does not fit: the last code point after
    // which an ellipsis still fits.
    qsizetype fitsWithEllipsis = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text.at(i).unicode();
        const bool pair =
            QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        QString piece;
        if (pair)
            piece = text.mid(i, 2);
        else if (QChar::isSurrogate(unit))
            piece = QChar(QChar::ReplacementCharacter);
        else if (unit == '\n' && keepLineBreaks)
            // A kept line break is a case of its own, ahead of the other control characters.
            // NOLINTNEXTLINE(bugprone-branch-clone)
            piece = QChar(unit);
        else if (isControl(unit))
            piece = QChar(' ');
        else if (markup && unit == '&')
            piece = QStringLiteral("&amp;");
        else if (markup && unit == '<')
            piece = QStringLiteral("&lt;");
        else if (markup && unit == '>')
            piece = QStringLiteral("&gt;");
        else
            piece = QChar(unit);
        i += pair ? 2 : 1;
        if (out.size() + piece.size() > limit) {
            out.truncate(fitsWithEllipsis);
            out += Ellipsis;
            return out;
        }
        out += piece;
        if (out.size() < limit)
            fitsWithEllipsis = out.size();
    }
    return out;
}

} // namespace

QString notificationSummary(const QString& text)
{
    return shaped(text, false, false, NotificationSummaryLimit);
}

QString notificationBody(const QString& text, bool markup)
{
    return shaped(text, true, markup, NotificationBodyLimit);
}

} // namespace nuv
