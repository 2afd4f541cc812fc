// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/CheckFailures.h"
#include "mail/CutMessages.h"
#include "mail/ErrorText.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/pop3/Pop3Errors.h"

#include <QScopeGuard>

namespace nuv {

void TfrmPOP3::POP1Error(QObject*, pop3::ErrorEvent& Error)
{
    // A message cut for the size of its headers costs only itself: it has its line, and the
    // check goes on without a box.
    if (Error.Number == pop3::ErrorMessageCut) {
        Error.CancelDisplay = true;
        m_cutMessages->cut(NextMessage - 1);
        POP3StatusBar->showMessage(m_cutMessages->statusText());
        return;
    }
    // Set before any box opens: the end of a transfer that arrives while a box is open
    // already stops the cycle.
    ErrorFlag = true;
    Error.CancelDisplay = true;
    const bool duringLogIn = POP1->ProtocolState() == pop3::ProtocolAuthorization;
    // Made now: an error that comes while the first box is open replaces the client's
    // entries.
    const QString detail = errorBoxText(Error.Number, Error.Description, POP1->Errors());
    m_failures->failed(Error.Description);
    POP3StatusBar->showMessage(m_failures->shortText());
    // A failure repeated at every tick while the user is away makes one set of boxes.
    const bool askedByUser = m_failures->askedByUser();
    if (!m_failures->showsBoxes(detail, askedByUser))
        return;
    showBoxesOfCheck(askedByUser, [this, detail, duringLogIn, askedByUser] {
        // Asked again when the boxes waited: the same failure may have come up meanwhile.
        if (!m_failures->showsBoxes(detail, askedByUser))
            return;
        m_failures->boxesOpened(detail);
        const auto answered = qScopeGuard([this, &detail] { m_failures->boxesAnswered(detail); });
        if (duringLogIn)
            showErrorBox(QStringLiteral("Error"), QStringLiteral("Authorization Error"));
        showErrorBox(QStringLiteral("Error"), detail);
    });
}

} // namespace nuv
