// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>

namespace nuv {

// What the user is shown of failed checks. The last failure's short text stays in the tray's
// tip and the status line until the next check starts. A failure's boxes open once at a
// time; once the user has answered them, the same failure in later timed checks opens none
// (the tray and the status line say it) until a check succeeds or another failure comes. A
// check the user asked for always shows its boxes.
class CheckFailures
{
public:
    void checkStarted(bool askedByUser);
    void checkSucceeded();
    // Whether the running check, or the last one, is one the user asked for.
    bool askedByUser() const { return m_askedByUser; }

    // The running check failed; description is the error's own text.
    void failed(const QString& description);
    bool hasFailed() const { return !m_shortText.isEmpty(); }
    QString shortText() const { return m_shortText; }
    // The tray's tip for a failed check: the caption and the short text, fitted to the tip.
    QString tip(const QString& caption) const;

    // A failure is known by the text of its boxes.
    bool showsBoxes(const QString& failure, bool askedByUser) const;
    void boxesOpened(const QString& failure);
    void boxesAnswered(const QString& failure);

private:
    bool m_askedByUser = true;
    QString m_shortText;
    // Failures whose boxes are open.
    QSet<QString> m_open;
    QString m_answered;
};

// The first sentence of an error's description: what went wrong, without what to do.
QString shortErrorText(const QString& description);

} // namespace nuv
