// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace nuv {

// The folder of the running executable, links followed. Needs no application object.
QString programDirectory();

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config (HOME, or the account's home where HOME is no absolute path).
QString configHome(const QProcessEnvironment& environment);

// The settings file of a program, and what finding it did.
struct SettingsLocation
{
    QString path;
    // Lines for the user, one a thing done or left undone: earlier settings moved here, or
    // why they could not be.
    QStringList notes;
};

// "pop3c.ini" beside the program, except for an installed program (its executable in the
// bin folder of the prefix it was installed to, such as /usr/bin or ~/.local/bin) with no
// "pop3c.ini" beside it: that one keeps its settings in configHome()/nuv/pop3c.ini, the
// folder made readable by its owner only. The first start of an installed program moves
// the user's own settings of an earlier install there: those of the copy that the earlier
// package ran from $XDG_DATA_HOME/nuv/program, or those beside an earlier per-user
// install's <prefix>/lib/nuv/nuv. Where the move fails, the earlier file stays in use.
SettingsLocation locateSettings(const QString& programDir, const QProcessEnvironment& environment);

// The same file however it is reached (links followed, "." and ".." taken out), whether it
// exists yet or not: two starts on one settings file give the same text.
QString canonicalSettingsFilePath(const QString& path);

} // namespace nuv
