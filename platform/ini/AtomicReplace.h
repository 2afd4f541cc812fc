#pragma once

#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

namespace nuv {

// Replaces the file at path with contents so that, whatever happens meanwhile (a crash, a
// full disk), the path holds either the old or the new complete file: the data goes to a
// temporary file in the same directory, created readable by its owner only, is flushed to
// disk, given mode and renamed over the old file. Returns false when any step fails; the
// old file is then untouched and the temporary file removed.
bool replaceFileContents(const QString& path, QByteArrayView contents, mode_t mode);

} // namespace nuv
