// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace nuv::demo {

// The sample mail of the demo mailbox, as stored (CRLF line endings), oldest first, dated
// in the hours before now. Among them: a folded subject, encoded words in UTF-8 (B) and
// ISO-8859-1 (Q), an encoded sender and one message of the highest priority.
QList<QByteArray> demoMessages(const QDateTime& now);

} // namespace nuv::demo
