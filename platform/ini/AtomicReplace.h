// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

namespace nuv {

// Replaces the file at path with contents so that, whatever happens meanwhile (a crash, a
// full disk), the path holds either the old or the new complete file: the data goes to a
// temporary file in the same directory, created readable by its owner only, is flushed to
// disk, given mode and renamed over the old file. Returns false when any step fails, with
// errno telling why; the old file is then untouched and the temporary file removed.
//
// Where the file system allows it the temporary file has no name until its data is on disk
// and is named only for the rename, so that a process killed while writing leaves nothing
// behind. A name it has is ".<file name>.XXXXXX", and the writer holds a lock on the file
// until the rename is done.
bool replaceFileContents(const QString& path, QByteArrayView contents, mode_t mode);

// What the user can do about a write that failed with error, in a sentence.
QString writeErrorAdvice(int error);

// Removes the temporary files that writers of path killed before their rename left beside
// it: those of that name that no living writer holds. Meant to run at start-up.
void removeLeftoverReplacements(const QString& path);

} // namespace nuv
