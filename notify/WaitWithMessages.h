// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace nuv {

// Returns once the local wall clock has passed now plus the given time, running the event
// loop meanwhile. It sleeps until an event arrives or the deadline comes, so a pause costs
// no processor time of its own.
void WaitWithMessages(quint16 seconds, int milliseconds);

} // namespace nuv
