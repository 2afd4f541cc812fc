// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Ipopct.h"

#include <QString>

namespace nuv {

// The text of the error box: "<number> - <description>" followed by each entry of the
// client's error collection in parentheses, the first directly after the description and
// each further one on a line of its own.
QString formatErrorText(short number, const QString& description,
                        const pop3::ErrorCollection& errors);

} // namespace nuv
