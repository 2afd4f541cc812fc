// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv::demo {

// The account the demo mailbox serves.
inline constexpr const char* DemoUser = "demo";

// Writes Nuv's settings file for the demo mailbox, all keys in Nuv's order: the server, the
// demo user, the password sealed with "Save Password" on, a check every minute, the beep and
// the animation, and header lines of subject and sender. Raises FrameworkError when the file
// cannot be written or the password cannot be sealed.
void writeDemoSettings(const QString& settingsPath, const QString& server, const QString& password);

// The Server value of the settings file, empty when the file or the key is absent.
QString settingsServer(const QString& settingsPath);
void setSettingsServer(const QString& settingsPath, const QString& server);
void setSettingsPassword(const QString& settingsPath, const QString& password);

// Whether a run from the build tree should bring up the demo mailbox: when there are no
// settings yet, or while their Server still names the demo's recorded address.
bool demoWanted(const QString& settingsPath, const QString& statePath);

} // namespace nuv::demo
