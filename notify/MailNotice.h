// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "notify/NewMail.h"

#include <QString>

namespace nuv {

class DesktopNotifier;

namespace pop3 {
class DocHeaders;
}

// New mail told to the desktop: once per check that ran to its end, a notification of the
// messages not seen in the last such check; a check that finds none takes it away.
class MailNotice
{
public:
    explicit MailNotice(DesktopNotifier& notifier) : m_notifier(notifier) {}

    void begin() { m_newMail.beginCheck(); }
    // A message of the check, with the server's unique id for it (empty when it gives none).
    void line(const QString& uniqueId, const pop3::DocHeaders& headers, const QString& headerLine);
    // The check has read all its messages: the new ones are told.
    void finish();
    // The check found no messages.
    void withdraw();

private:
    DesktopNotifier& m_notifier;
    NewMail m_newMail;
};

} // namespace nuv
