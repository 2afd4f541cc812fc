// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoSettings.h"

#include "demo/DemoState.h"
#include "platform/ini/IniFile.h"
#include "platform/protect/PasswordSealer.h"

#include <QFileInfo>
#include <utility>

namespace nuv::demo {

namespace {

// Keeps the settings file pointed at the demo mailbox and decides from it whether the demo should
// run. writeDemoSettings sets a full list of keys, while the two setters change one key each and
// leave the user's other choices alone. demoWanted compares the Server value with the address in
// the demo's state file.
const QString section = QStringLiteral("POP3Client");
const QString serverKey = QStringLiteral("Server");
const QString passwordKey = QStringLiteral("Password");

} // namespace

void writeDemoSettings(const QString& settingsPath, const QString& server, const QString& password)
{
    // The password is sealed while this table is built, before the first write, so a failure to
    // seal leaves no half-written settings.
    const std::pair<const char*, QString> keys[] = {
        {"Frequency", QStringLiteral("1")},
        {"Application", QString()},
        {"Server", server},
        {"User", QString::fromLatin1(DemoUser)},
        {"Password", sealPassword(password)},
        {"Sound", QStringLiteral("Beep")},
        {"Animation", QStringLiteral("True")},
        {"Deletion", QStringLiteral("False")},
        // Subject and sender fill the list's width; date and priority are a tick away on the
        // Notify page.
        {"From", QStringLiteral("True")},
        {"Date", QStringLiteral("False")},
        {"Priority", QStringLiteral("False")},
    };
    IniFile file(settingsPath);
    for (const auto& [key, value] : keys)
        file.WriteString(section, QString::fromLatin1(key), value);
}

QString settingsServer(const QString& settingsPath)
{
    return IniFile(settingsPath).ReadString(section, serverKey, QString());
}

void setSettingsServer(const QString& settingsPath, const QString& server)
{
    IniFile(settingsPath).WriteString(section, serverKey, server);
}

void setSettingsPassword(const QString& settingsPath, const QString& password)
{
    IniFile(settingsPath).WriteString(section, passwordKey, sealPassword(password));
}

bool demoWanted(const QString& settingsPath, const QString& statePath)
{
    if (!QFileInfo::exists(settingsPath))
        return true;
    const QString demoAddress = readDemoAddress(statePath);
    // Without the test for empty, a settings file lacking Server would equal a missing recorded
    // address and count as the demo's.
    return !demoAddress.isEmpty() && settingsServer(settingsPath) == demoAddress;
}

} // namespace nuv::demo
