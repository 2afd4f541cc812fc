// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Ipopct.h"

#include <QString>

namespace nuv {

// The text of the error box: "<number> - <description>", then each entry of the client's
// error collection in parentheses on a line of its own.
QString formatErrorText(short number, const QString& description,
                        const pop3::ErrorCollection& errors);

// The error box's text, ending with what to do where the description does not already say
// it before the entries.
QString errorBoxText(short number, const QString& description, const pop3::ErrorCollection& errors);

} // namespace nuv
