// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/core/ApplicationTitle.h"
#include "platform/core/Guard.h"
#include "platform/desktop/DesktopNotification.h"

#include <QImage>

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

void TfrmPOP3::setDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier)
{
    m_desktopNotifier = std::move(notifier);
    // From a D-Bus signal: an error in a handler is reported, never thrown through Qt.
    connect(m_desktopNotifier.get(), &DesktopNotifier::defaultActionInvoked, this,
            [this] { guarded([this] { showOnPage(tabHeaders); }); });
    connect(m_desktopNotifier.get(), &DesktopNotifier::launchMailInvoked, this,
            [this] { guarded([this] { popTaskLaunchMailClick(popTaskLaunchMail); }); });
}

std::unique_ptr<DesktopNotifier> TfrmPOP3::sessionDesktopNotifier()
{
    return std::make_unique<DesktopNotification>(DesktopNotification::Sender{
        QStringLiteral("Nuv"), QStringLiteral("nuv"), QStringLiteral("nuv"),
        QImage(QStringLiteral(":/icons/MAINICON-32.xpm"))});
}

void TfrmPOP3::noteMessageForDesktop(quint16 number, const pop3::DocHeaders& headers,
                                     const QString& headerLine)
{
    m_newMail.addMessage(identityOf(POP1->UniqueId(number), headers, headerLine), headerLine);
}

// Once per check that ran to its end: new mail is told, no mail takes the notice away.
void TfrmPOP3::tellDesktopOfCheck(qint32 count)
{
    const QStringList newLines = m_newMail.finishCheck();
    if (count <= 0)
        m_desktopNotifier->withdraw();
    else if (!newLines.isEmpty())
        m_desktopNotifier->show(applicationTitle(), newMailBody(newLines));
}

} // namespace nuv
