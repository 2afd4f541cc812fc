// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace nuv {

// The program's one desktop notification: showing it again replaces what it showed before.
// Where the desktop has no way to show one, every call does nothing, without an error and
// without waiting.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows summary (one line of plain text) and body (plain text, line breaks kept) in place
    // of the notification shown before, if any.
    virtual void show(const QString& summary, const QString& body) = 0;
    // Takes the notification away, if one is shown.
    virtual void withdraw() = 0;

Q_SIGNALS:
    // The user chose the notification itself (its default action).
    void defaultActionInvoked();
    // The user chose its "Launch Mail" action.
    void launchMailInvoked();
};

} // namespace nuv
