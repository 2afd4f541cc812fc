// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/ErrorText.h"
#include "platform/dialogs/MessageBox.h"

#include <QScopeGuard>
#include <QSet>

namespace nuv {

namespace {

// The detail texts of the reports made during log-in whose boxes are on the screen.
QSet<QString>& logInReportsShown()
{
    static QSet<QString> value;
    return value;
}

} // namespace

void TfrmPOP3::POP1Error(QObject*, pop3::ErrorEvent& Error)
{
    // Set before any box opens: the end of a transfer that arrives while a box is open
    // already stops the cycle.
    ErrorFlag = true;
    Error.CancelDisplay = true;
    const bool duringLogIn = POP1->ProtocolState() == pop3::ProtocolAuthorization;
    // Made now: an error that comes while the first box is open replaces the client's
    // entries.
    const QString detail = formatErrorText(Error.Number, Error.Description, POP1->Errors());
    if (!duringLogIn) {
        showErrorBox(QStringLiteral("Error"), detail);
        return;
    }
    // A log-in refused at every check while the user is away makes one pair of boxes.
    if (logInReportsShown().contains(detail))
        return;
    logInReportsShown().insert(detail);
    const auto closed = qScopeGuard([&detail] { logInReportsShown().remove(detail); });
    showErrorBox(QStringLiteral("Error"), QStringLiteral("Authorization Error"));
    showErrorBox(QStringLiteral("Error"), detail);
}

} // namespace nuv
