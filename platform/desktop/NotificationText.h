// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// What a notification shows can come from a mail server, so it is made safe to hand to any
// notification service: control characters become spaces (the body keeps its line breaks),
// broken UTF-16 becomes U+FFFD, and the result is at most a few KB, cut on a character
// boundary with an ellipsis, so that a hostile sender cannot build a huge D-Bus message. The
// body's bound holds five lines of 200 characters and a line more even where markup escapes
// every character into an entity of five.
inline constexpr qsizetype NotificationSummaryLimit = 256;
inline constexpr qsizetype NotificationBodyLimit = 8192;

// One line of plain text, at most NotificationSummaryLimit UTF-16 units.
QString notificationSummary(const QString& text);

// Plain text for the body, at most NotificationBodyLimit UTF-16 units. With markup, '&', '<'
// and '>' become entities, for a service that reads the body as markup: nothing in the text
// can then become a tag or a link. The limit counts the escaped form, and an entity is never
// cut.
QString notificationBody(const QString& text, bool markup);

} // namespace nuv
