// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniTestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Access rights do not hold back root, so as root the writer runs as nobody. The modes below
// give the same rights to the owner and to others, whoever the writer turns out to be.
constexpr uid_t Nobody = 65534;

struct WriteResult
{
    int exitCode;
    QString error;
};

// The writer as nobody runs from a copy of its own: the build tree may be where nobody
// cannot reach it (a clone in root's home).
QString writerProgramForNobody()
{
    static QTemporaryDir dir;
    static const QString program = [] {
        const QString copy = dir.filePath("nuv_ini_writer");
        if (!dir.isValid() || ::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0 ||
            !QFile::copy(iniWriterProgram(), copy) ||
            ::chmod(QFile::encodeName(copy).constData(), 0755) != 0)
            qFatal("cannot copy the writer for nobody into %s", qPrintable(dir.path()));
        return copy;
    }();
    return program;
}

WriteResult writeInOtherProcess(const QString& path, const QString& key)
{
    QProcess writer;
    QString program = iniWriterProgram();
    if (::geteuid() == 0) {
        program = writerProgramForNobody();
        writer.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(3);
        });
    }
    writer.start(program, {"write", path, "POP3Client", key, "10"});
    writer.waitForFinished();
    return {writer.exitCode(), QString::fromLocal8Bit(writer.readAllStandardError())};
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

const std::string folderAdvice = "Give yourself write access to its folder, then try again.";
const std::string checkAdvice = "Check the disk and the folder, then try again.";

struct RefusalCase
{
    const char* name;
    mode_t directoryMode;
    mode_t fileMode; // 0: no file
    const char* fileName;
    const char* key;
    bool refused;
    // The lines after "Unable to write to <file>": why, and what to do.
    std::string why = {};
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class IniRefusal : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(IniRefusal, LeavesEverythingAsItWas)
{
    const RefusalCase& c = GetParam();
    QTemporaryDir top;
    setMode(top.path(), 0755);
    const QString dir = top.filePath("settings");
    ASSERT_TRUE(QDir().mkdir(dir));
    const QString path = dir + "/" + c.fileName;
    const QByteArray before = "; mine\n[POP3Client]\nFrequency=5\n";
    if (c.fileMode != 0) {
        writeBytes(path, before);
        setMode(path, c.fileMode);
    }
    writeBytes(dir + "/file", "not a directory\n");
    setMode(dir, c.directoryMode);

    const WriteResult result = writeInOtherProcess(path, c.key);
    setMode(dir, 0700);
    if (c.fileMode != 0) {
        // A refused file keeps its mode, a written one is its owner's only; then its owner
        // may read it back, root or not.
        EXPECT_EQ(modeOf(path), c.refused ? c.fileMode : 0600u);
        setMode(path, modeOf(path) | S_IRUSR);
    }

    if (c.refused) {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.error, "Unable to write to " + path + QString::fromStdString(c.why));
        EXPECT_EQ(readBytes(path), c.fileMode != 0 ? before : QByteArray());
    } else {
        EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
        EXPECT_EQ(readBytes(path), "; mine\n[POP3Client]\nFrequency=10\n");
    }
    QStringList expected{"file"};
    if (c.fileMode != 0)
        expected.append(c.fileName);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRefusal,
    testing::Values(
        RefusalCase{"WritableFileIsWritten", 0777, 0666, "pop3c.ini", "Frequency", false},
        RefusalCase{"ReadOnlyDirectory", 0555, 0, "pop3c.ini", "Frequency", true,
                    "\nPermission denied.\n" + folderAdvice},
        RefusalCase{"ReadOnlyDirectoryWithWritableFile", 0555, 0666, "pop3c.ini", "Frequency", true,
                    "\nPermission denied.\n" + folderAdvice},
        RefusalCase{"ReadOnlyFile", 0777, 0444, "pop3c.ini", "Frequency", true,
                    "\nIt cannot be written: Permission denied.\n" + folderAdvice},
        RefusalCase{"UnreadableFile", 0777, 0222, "pop3c.ini", "Frequency", true,
                    "\nIt cannot be read: Permission denied.\n" + folderAdvice},
        RefusalCase{"MissingDirectory", 0777, 0, "missing/pop3c.ini", "Frequency", true,
                    "\nNo such file or directory.\n" + checkAdvice},
        RefusalCase{"ParentIsAFile", 0777, 0, "file/pop3c.ini", "Frequency", true,
                    "\nNot a directory.\n" + checkAdvice},
        RefusalCase{"KeyNameWithLineBreak", 0777, 0666, "pop3c.ini", "Frequency\n[Evil]", true},
        RefusalCase{"KeyNameWithEquals", 0777, 0666, "pop3c.ini", "Frequency=1", true}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

} // namespace
