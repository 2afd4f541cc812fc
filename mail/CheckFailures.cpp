// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/CheckFailures.h"

namespace nuv {

namespace {

// The tray's tip holds 63 bytes of UTF-8.
constexpr qsizetype tipBytes = 63;
const QString ellipsis = QStringLiteral("\u2026");

qsizetype utf8Size(const QString& text)
{
    return text.toUtf8().size();
}

} // namespace

void CheckFailures::checkStarted(bool askedByUser)
{
    m_askedByUser = askedByUser;
    m_shortText.clear();
}

void CheckFailures::checkSucceeded()
{
    m_shortText.clear();
    m_answered.clear();
}

void CheckFailures::failed(const QString& description)
{
    m_shortText = shortErrorText(description);
    // A failure with no words of its own still counts as one.
    if (m_shortText.isEmpty())
        m_shortText = QStringLiteral("Unknown error");
}

QString CheckFailures::tip(const QString& caption) const
{
    const QString prefix = caption + QStringLiteral(": ");
    QString text = m_shortText;
    if (utf8Size(prefix + text) <= tipBytes)
        return prefix + text;
    // Cut between words, so that the tip shows no half word.
    while (!text.isEmpty() && utf8Size(prefix + text + ellipsis) > tipBytes) {
        const qsizetype space = text.lastIndexOf(u' ');
        text.truncate(space > 0 ? space : text.size() - 1);
    }
    return prefix + text + ellipsis;
}

bool CheckFailures::showsBoxes(const QString& failure, bool askedByUser) const
{
    if (m_open.contains(failure))
        return false;
    return askedByUser || failure != m_answered;
}

void CheckFailures::boxesOpened(const QString& failure)
{
    m_open.insert(failure);
}

void CheckFailures::boxesAnswered(const QString& failure)
{
    m_open.remove(failure);
    m_answered = failure;
}

QString shortErrorText(const QString& description)
{
    const QString text = description.trimmed();
    const qsizetype end = text.indexOf(QStringLiteral(". "));
    return end < 0 ? text : text.left(end);
}

} // namespace nuv
