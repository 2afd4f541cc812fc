#include "app/POP3Main.h"

#include "mail/ErrorText.h"
#include "platform/dialogs/MessageBox.h"

namespace nuv {

void TfrmPOP3::POP1Error(QObject*, pop3::ErrorEvent& Error)
{
    // Set before any box opens: the end of a transfer that arrives while a box is open
    // already stops the cycle.
    ErrorFlag = true;
    Error.CancelDisplay = true;
    if (POP1->ProtocolState() == pop3::ProtocolAuthorization)
        showErrorBox(QStringLiteral("Error"), QStringLiteral("Authorization Error"));
    showErrorBox(QStringLiteral("Error"),
                 formatErrorText(Error.Number, Error.Description, POP1->Errors()));
}

} // namespace nuv
