// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// The desktop's alert sound (the sound theme's "bell"), or the X bell where no sound
// server plays it. Returns at once.
void MessageBeep();

// Starts playing the sound file and returns at once; the program goes on while it plays.
// A file that cannot be played (missing, not a sound, no sound server) sounds the beep.
void PlaySound(const QString& fileName);

} // namespace nuv
