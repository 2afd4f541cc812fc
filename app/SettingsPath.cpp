// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nuv {

QString settingsFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pop3c.ini"));
}

QString canonicalSettingsFilePath()
{
    const QFileInfo file(settingsFilePath());
    if (file.exists())
        return file.canonicalFilePath();
    const QString directory = QFileInfo(file.path()).canonicalFilePath();
    return QDir(directory.isEmpty() ? file.absolutePath() : directory).filePath(file.fileName());
}

} // namespace nuv
