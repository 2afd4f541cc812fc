// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Guard.h"

#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/MessageBox.h"

namespace nuv {

// Shows the error's text, read as UTF-8, in an error box; a null pointer gives "Unknown error".
void showDefaultErrorReport(const char* what)
{
    const QString text = what ? QString::fromUtf8(what) : QStringLiteral("Unknown error");
    showErrorBox(applicationTitle(), text);
}

} // namespace nuv
