#include "app/SettingsPath.h"

#include <QCoreApplication>
#include <QDir>

namespace nuv {

QString settingsFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pop3c.ini"));
}

} // namespace nuv
