// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/Sound.h"

#include "platform/sound/CanberraPlayer.h"

#include <QApplication>
#include <QFile>
#include <canberra.h>

namespace nuv {

void MessageBeep()
{
    CanberraPlayer::play({{CA_PROP_EVENT_ID, "bell"}, {CA_PROP_EVENT_DESCRIPTION, "Alert"}},
                         [] { QApplication::beep(); });
}

void PlaySound(const QString& fileName)
{
    CanberraPlayer::play({{CA_PROP_MEDIA_FILENAME, QFile::encodeName(fileName)}},
                         [] { MessageBeep(); });
}

} // namespace nuv
