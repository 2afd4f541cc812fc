// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/ini/FileTrust.h"
#include "settings/SettingsQueue.h"

namespace nuv {

// A settings file that other users can change could send the password to a server of
// theirs; until the user has saved the settings, which makes the file theirs alone, no
// check runs.
void TfrmPOP3::checkSettingsTrust()
{
    const std::optional<QString> reason = whyOthersCanChange(m_settingsPath);
    m_settings->setTrusted(!reason);
    if (reason)
        showErrorBox(QStringLiteral("Error"),
                     *reason + QStringLiteral("\n\nNuv checks no mail and sends the saved password "
                                              "nowhere until you have checked the settings and "
                                              "saved them with Update."));
}

} // namespace nuv
