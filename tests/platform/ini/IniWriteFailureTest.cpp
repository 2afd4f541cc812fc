// SPDX-License-Identifier: GPL-3.0-or-later
#include "FifoGuard.h"
#include "IniTestFiles.h"
#include "platform/core/FrameworkError.h"
#include "platform/ini/IniFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Checks what WriteString reports when the file system itself stands in the way, and how IniFile
// treats a path that is no regular file. The parameterized test starts nuv_ini_writer as a child,
// which before its exec mounts a tmpfs, fills it or makes it read-only, and then tries one write.
// The parent compares the exit code and stderr. This constant is the child's exit code when its
// setup fails; the writer itself returns 0, 1 or 2, so the two cannot be confused, and the test is
// then skipped. The named pipe test needs no mount and calls IniFile directly.
constexpr int cannotMount = 77;

// Writes text to the file at path, as the child may before its exec: no allocation.
bool writeText(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t length = ssize_t(std::strlen(text));
    // A partial write counts as a failure and is not continued, since the kernel lets an id map be
    // written only once.
    const bool written = ::write(fd, text, size_t(length)) == length;
    ::close(fd);
    return written;
}

// In a mount namespace of the writer's own (with a user namespace where it is not root), a
// small file system of its own is mounted on folder, holding a settings file, and then
// filled up (full) or made read-only. Nothing of it is seen outside the writer.
struct FileSystemShape
{
    const char* name;
    bool full;
    // The second and third lines of the expected message; the first names the file.
    const char* why;
    const char* advice;
};

void PrintTo(const FileSystemShape& shape, std::ostream* out)
{
    *out << shape.name;
}

class WriteFailure : public testing::TestWithParam<FileSystemShape>
{
};

TEST_P(WriteFailure, SaysWhyAndWhatToDoAfterTheFirstLine)
{
    QTemporaryDir top;
    // The paths are encoded before the start because the modifier runs between fork and exec,
    // where allocating memory is not safe.
    const QByteArray folder = QFile::encodeName(top.filePath("settings"));
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray settings = folder + "/pop3c.ini";
    const QByteArray filler = folder + "/filler";
    char uidMap[64];
    char gidMap[64];
    // Maps id 0 inside the namespace to the caller's id outside, as a range of one: for user 1000
    // the text is "0 1000 1". The ids are read here because the child, once in a new user
    // namespace with no map yet, would see the overflow id instead.
    std::snprintf(uidMap, sizeof uidMap, "0 %u 1\n", unsigned(::geteuid()));
    std::snprintf(gidMap, sizeof gidMap, "0 %u 1\n", unsigned(::getegid()));
    const bool root = ::geteuid() == 0;
    const bool full = GetParam().full;

    QProcess writer;
    // The order matters for a user who is not root: the kernel refuses gid_map to an unprivileged
    // process until setgroups has been denied.
    writer.setChildProcessModifier([&] {
        if (root ? ::unshare(CLONE_NEWNS) != 0
                 : ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
                       !writeText("/proc/self/setgroups", "deny") ||
                       !writeText("/proc/self/uid_map", uidMap) ||
                       !writeText("/proc/self/gid_map", gidMap))
            ::_exit(cannotMount);
        // Mount propagation is made private first; while it is shared, the tmpfs could spread to
        // the namespace outside.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            ::_exit(cannotMount);
        const int fd = ::open(settings.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        // 25 is the length of the text: 13 bytes for the header line and 12 for the key line.
        if (fd < 0 || ::write(fd, "[POP3Client]\nFrequency=5\n", 25) != 25)
            ::_exit(cannotMount);
        ::close(fd);
        // Either step comes after the settings file is written, as neither state would let it be
        // created. Filling goes on until a write fails, which with 64k and blocks of 4096 bytes is
        // after 16 blocks at the latest.
        if (full) {
            const int fill = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            static char block[4096];
            while (fill >= 0 && ::write(fill, block, sizeof block) > 0) {
            }
            ::close(fill);
        } else if (::mount("tmpfs", folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) !=
                   0) {
            ::_exit(cannotMount);
        }
    });
    writer.start(iniWriterProgram(),
                 {"write", QFile::decodeName(settings), "POP3Client", "Server", "mail.test"});
    ASSERT_TRUE(writer.waitForFinished());
    if (writer.exitCode() == cannotMount)
        GTEST_SKIP() << "no file system of the test's own could be mounted: that needs root, "
                        "or user namespaces for others";
    EXPECT_EQ(writer.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(writer.readAllStandardError()),
              "Unable to write to " + QFile::decodeName(settings) + "\n" +
                  QString::fromUtf8(GetParam().why) + "\n" + QString::fromUtf8(GetParam().advice));
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, WriteFailure,
    testing::Values(FileSystemShape{"Full", true, "No space left on device.",
                                    "Free some space on its disk, then try again."},
                    FileSystemShape{"ReadOnly", false,
                                    "It cannot be written: Read-only file system.",
                                    "Its file system is read-only: make it writable, or move "
                                    "Nuv to a folder you can write, then try again."}),
    [](const auto& info) { return std::string(info.param.name); });

// A named pipe in place of the settings: read as absent at once, and a write is refused
// with what it is, instead of waiting for a writer that never comes.
TEST(IniSpecialFile, APipeInPlaceOfTheSettingsIsNeitherWaitedOnNorReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    ASSERT_TRUE(nuv::test::makeFifo(path));
    nuv::IniFile file(path);
    // Both strings start empty, so a write that does not throw leaves refusal empty and fails the
    // comparison below.
    QString value;
    QString refusal;
    // Opening a FIFO normally blocks until its other end is opened, so both the read and the write
    // run under the guard.
    EXPECT_TRUE(nuv::test::endsWithoutWaitingOnFifo(
        [&] {
            value = file.ReadString("POP3Client", "Server", "default");
            try {
                file.WriteString("POP3Client", "Server", "mail.test");
            } catch (const nuv::FrameworkError& error) {
                refusal = error.message();
            }
        },
        path));
    EXPECT_EQ(value, "default");
    EXPECT_EQ(refusal, "Unable to write to " + path +
                           "\nIt is a named pipe (FIFO), not a regular file.\nRemove or rename "
                           "it, then try again: Nuv writes a new settings file.");
    // The same reason as in the refusal, but on one line with the path and without the advice.
    EXPECT_EQ(file.WhyUnreadable(), path + " is a named pipe (FIFO), not a regular file.");
}

} // namespace
