// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

namespace nuv::pop3 {

// Turns a raw header value into text: encoded words ("=?charset?B|Q?...?=") decoded with
// any charset Qt's decoders know, the white space between adjacent encoded words dropped,
// an encoded word that cannot be decoded kept as received, and the other bytes read as
// UTF-8 when they are valid UTF-8, else as Latin-1.
QString decodeHeaderValue(QByteArrayView raw);

} // namespace nuv::pop3
