// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/ini/FileTrust.h"
#include "platform/ini/IniFile.h"
#include "settings/SettingsQueue.h"

namespace nuv {

// A settings file that other users can change could send the password to a server of
// theirs; until the user has saved the settings, which makes the file theirs alone, no
// check runs. Nor does one with a file that cannot be read at all (a folder, a pipe), which
// would otherwise only look like missing settings.
void TfrmPOP3::checkSettingsTrust()
{
    const QString unreadable = nuv::IniFile(m_settingsPath).WhyUnreadable();
    const std::optional<QString> openToOthers =
        unreadable.isEmpty() ? whyOthersCanChange(m_settingsPath) : std::nullopt;
    m_settings->setTrusted(unreadable.isEmpty() && !openToOthers);
    if (!unreadable.isEmpty())
        showErrorBox(QStringLiteral("Error"),
                     unreadable + QStringLiteral("\n\nNuv cannot read its settings and checks no "
                                                 "mail. Remove or rename it (or make it "
                                                 "readable), then enter the settings on "
                                                 "Options... > Server Info and press Update."));
    else if (openToOthers)
        showErrorBox(QStringLiteral("Error"),
                     *openToOthers +
                         QStringLiteral("\n\nNuv checks no mail and sends the saved password "
                                        "nowhere until you have checked the settings and "
                                        "saved them with Update."));
}

} // namespace nuv
