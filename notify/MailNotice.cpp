// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/MailNotice.h"

#include "platform/core/ApplicationTitle.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/pop3/Ipopct.h"

namespace nuv {

namespace {

// A message's identity across checks: the server's unique id where it gives one, else its
// Message-ID, else the line it shows.
QString identityOf(const QString& uniqueId, const pop3::DocHeaders& headers,
                   const QString& headerLine)
{
    if (!uniqueId.isEmpty())
        return QStringLiteral("uid:") + uniqueId;
    for (int i = 1; i <= headers.Count(); ++i) {
        const pop3::DocHeader& header = headers.Item(i);
        if (header.Name.compare(QLatin1String("Message-ID"), Qt::CaseInsensitive) == 0 &&
            !header.Value.trimmed().isEmpty())
            return QStringLiteral("id:") + header.Value.trimmed();
    }
    return QStringLiteral("line:") + headerLine;
}

} // namespace

void MailNotice::line(const QString& uniqueId, const pop3::DocHeaders& headers,
                      const QString& headerLine)
{
    m_newMail.addMessage(identityOf(uniqueId, headers, headerLine), headerLine);
}

void MailNotice::finish()
{
    const QStringList newLines = m_newMail.finishCheck();
    if (!newLines.isEmpty())
        m_notifier.show(applicationTitle(), newMailBody(newLines));
}

void MailNotice::withdraw()
{
    m_newMail.finishCheck();
    m_notifier.withdraw();
}

} // namespace nuv
