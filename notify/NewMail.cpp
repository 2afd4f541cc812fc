// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/NewMail.h"

#include <utility>

namespace nuv {

namespace {

constexpr qsizetype LinesShown = 5;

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
    QString body = headerLines.mid(0, LinesShown).join(u'\n');
    if (headerLines.size() > LinesShown)
        body += QStringLiteral("\n…and %1 more").arg(headerLines.size() - LinesShown);
    return body;
}

} // namespace nuv
