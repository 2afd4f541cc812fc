// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace nuv {

// The profile-string rules on the text of a settings file (UTF-8), apart from any file.
//
// A line "[name]" starts a section; a line "key=value" is a key of the section above it;
// every other line (comments, blank lines, anything that is not text) is kept as it is and
// never read as a key. Section and key names are matched without regard to case; the first
// matching section and, in it, the first matching key count. LF and CRLF both end a line.
//
// Blanks and quotes, as the platform's profile functions treat them: spaces and tabs around
// a name and around a value are dropped, and then a value enclosed in a matching pair of
// double or single quotes loses that pair. So `key = "  a b " ` reads as "  a b ".

// The value of key in section, or nullopt when the section or the key is absent.
std::optional<QString> profileValue(const QByteArray& text, const QString& section,
                                    const QString& key);

// The text with key in section set to value: the key's line is replaced where it stands, a
// new key goes after the last non-blank line of its section, a new section at the end of the
// text. Every other line keeps its bytes. The value is written so that it reads back as
// itself: it is quoted when its blanks or quotes would otherwise be dropped, and each CR or
// LF in it becomes a space, so that a value can never add a line, a key or a section.
QByteArray withProfileValue(const QByteArray& text, const QString& section, const QString& key,
                            const QString& value);

// Whether section and key can be written as names that read back as themselves: neither
// holds a line break or a lone surrogate or starts or ends with a blank, the section holds no
// "]", and the key holds no "=" and starts with neither "[" nor a byte order mark.
bool isWritableProfileName(const QString& section, const QString& key);

} // namespace nuv
