// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace nuv {

// The sway compositor's command socket (SWAYSOCK): the one way a program may place its own
// window on sway, which tiles every new window unless told otherwise.
namespace SwayIpc {

bool isAvailable();
// Runs one command line of sway's; true when sway ran every command in it.
bool runCommand(const QByteArray& command);

} // namespace SwayIpc

} // namespace nuv
