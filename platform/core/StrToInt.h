// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// The framework's string-to-integer conversion: optional leading blanks, an optional sign
// and decimal digits, within 32 bits. Anything else raises "'<text>' is not a valid integer
// value".
int StrToInt(const QString& text);

} // namespace nuv
