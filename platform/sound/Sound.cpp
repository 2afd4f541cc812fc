// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/Sound.h"

#include "platform/sound/CanberraPlayer.h"

#include <QApplication>
#include <QFile>
#include <canberra.h>
#include <sys/stat.h>

namespace nuv {

void MessageBeep()
{
    CanberraPlayer::play({{CA_PROP_EVENT_ID, "bell"}, {CA_PROP_EVENT_DESCRIPTION, "Alert"}},
                         [] { QApplication::beep(); });
}

void PlaySound(const QString& fileName)
{
    // libcanberra opens the file on a thread of its own, which a pipe or a device would hold
    // up, and every later sound with it: only a regular file is handed over.
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        MessageBeep();
        return;
    }
    CanberraPlayer::play({{CA_PROP_MEDIA_FILENAME, QFile::encodeName(fileName)}},
                         [] { MessageBeep(); });
}

} // namespace nuv
