#pragma once

#include <QString>

namespace nuv {

// The settings file: "pop3c.ini" in the directory of the running executable.
QString settingsFilePath();

} // namespace nuv
