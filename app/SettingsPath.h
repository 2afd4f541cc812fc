// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// The settings file: "pop3c.ini" in the directory of the running executable.
QString settingsFilePath();

// The same file however it is reached (links followed, "." and ".." taken out), whether it
// exists yet or not: two starts on one settings file give the same text.
QString canonicalSettingsFilePath();

} // namespace nuv
