// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using nuv::FileFault;
using nuv::readRegularFile;

// Checks that readRegularFile returns a file's whole contents when they fit the bound it is given,
// and reports TooLarge when they do not. The helper writes the bytes into a temporary directory
// and returns the path for the reader to open. The directory must outlive the use of that path,
// because QTemporaryDir deletes it with its contents. The second test reads a /proc file instead.
QString fileOf(const QTemporaryDir& dir, const QByteArray& contents)
{
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // The QFile goes out of scope here, which flushes and closes it, so the reader finds all the
    // bytes.
    return path;
}

TEST(RegularFile, IsReadWholeUpToItsBoundAndRefusedPastIt)
{
    QTemporaryDir dir;
    const QByteArray sixteen(16, 'x');
    // The bound is inclusive: 16 bytes pass a bound of 16.
    for (const qint64 bound : {16, 17, 1000}) {
        const nuv::RegularFile file = readRegularFile(fileOf(dir, sixteen), false, bound);
        EXPECT_EQ(file.fault, FileFault::None) << bound;
        EXPECT_EQ(file.contents, sixteen) << bound;
    }
    EXPECT_EQ(readRegularFile(fileOf(dir, sixteen), false, 15).fault, FileFault::TooLarge);
    const nuv::RegularFile empty = readRegularFile(fileOf(dir, {}), false, 16);
    EXPECT_EQ(empty.fault, FileFault::None);
    EXPECT_TRUE(empty.contents.isEmpty());
}

// A file longer than its size said when it was opened, as one that grows meanwhile: /proc's
// files say 0 and hold more.
TEST(RegularFile, LongerThanItsStatedSizeIsReadWholeOrRefusedByTheBound)
{
    const QString path = QStringLiteral("/proc/self/status");
    if (!QFile::exists(path))
        GTEST_SKIP() << "no " << path.toStdString();
    const nuv::RegularFile whole = readRegularFile(path, true, 1024 * 1024);
    ASSERT_EQ(whole.fault, FileFault::None);
    EXPECT_TRUE(whole.contents.startsWith("Name:")) << whole.contents.left(40).toStdString();
    EXPECT_TRUE(whole.contents.endsWith('\n'));
    EXPECT_EQ(readRegularFile(path, true, 16).fault, FileFault::TooLarge);
}

} // namespace
