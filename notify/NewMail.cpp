// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/NewMail.h"

#include <utility>

namespace nuv {

namespace {

constexpr qsizetype LinesShown = 5;
// A line past this is cut, so that however long a subject, five lines and the count fit.
constexpr qsizetype LineLimit = 200;

QString shownLine(const QString& line)
{
    if (line.size() <= LineLimit)
        return line;
    const qsizetype cut = line.at(LineLimit - 1).isHighSurrogate() ? LineLimit - 1 : LineLimit;
    return line.first(cut) + QChar(0x2026);
}

} // namespace

void NewMail::beginCheck()
{
    m_current.clear();
    m_newLines.clear();
}

void NewMail::addMessage(const QString& identity, const QString& headerLine)
{
    if (!m_last.contains(identity))
        m_newLines << headerLine;
    m_current.insert(identity);
}

QStringList NewMail::finishCheck()
{
    m_last = std::exchange(m_current, {});
    return std::exchange(m_newLines, {});
}

QString newMailBody(const QStringList& headerLines)
{
    QStringList shown;
    for (const QString& line : headerLines.mid(0, LinesShown))
        shown << shownLine(line);
    QString body = shown.join(u'\n');
    if (headerLines.size() > LinesShown)
        body += QStringLiteral("\n…and %1 more").arg(headerLines.size() - LinesShown);
    return body;
}

} // namespace nuv
