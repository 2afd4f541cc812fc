// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace nuv {

// Why a file was not read, for the sentence that names it.
enum class FileFault
{
    None,
    Missing,    // nothing of that name
    Link,       // a symbolic link where none is allowed
    NotRegular, // a folder, a pipe, a device or a socket
    Unreadable, // the open or a read failed; error holds the errno
    TooLarge,   // longer than the reader's bound
};

struct RegularFile
{
    FileFault fault = FileFault::None;
    int error = 0;       // the errno of an Unreadable
    mode_t type = 0;     // the S_IFMT bits of what was found, when something was
    uid_t owner = 0;     // of what was opened
    mode_t mode = 0;     // its permission bits
    QByteArray contents; // the whole file, when fault is None
};

// Reads the whole file at path, at most maxBytes of it. The open never waits (a pipe with no
// writer, a device) and, unless followLinks, does not follow a symbolic link; what was opened
// is checked to be a regular file before a byte of it is read.
RegularFile readRegularFile(const QString& path, bool followLinks, qint64 maxBytes);

// "a folder", "a named pipe (FIFO)", …: what a NotRegular is.
QString fileTypeName(mode_t type);

// Why the file was not read, as the end of a sentence naming it: "is a folder, not a
// regular file", "cannot be read: Permission denied". Empty for None.
QString fileFaultText(const RegularFile& file);

// The errno text of error, as strerror gives it.
QString errorText(int error);

} // namespace nuv
