// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniTestFiles.h"
#include "platform/core/FrameworkError.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks what IniFile leaves on disk after a write, byte for byte, and how a held batch behaves.
// The table suite starts from given bytes or from no file, writes one key of POP3Client and
// compares the whole file, so a change to any other line shows. Single tests then cover values
// that are hard to read back, file modes and symbolic links. The last ones follow HoldWrites,
// WriteString and CommitWrites, where writes wait in the object until the commit, and a refused
// commit has to leave the file unchanged.
struct WriteCase
{
    const char* name;
    QByteArray before; // empty: no file
    QString key;
    QString value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class IniWrite : public testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWrite, ChangesOnlyItsKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    if (!GetParam().before.isEmpty())
        writeBytes(path, GetParam().before);
    nuv::IniFile(path).WriteString("POP3Client", GetParam().key, GetParam().value);
    EXPECT_EQ(readBytes(path), GetParam().after);
    // Hidden entries count as well, so a temporary file that outlives its write fails the case.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pop3c.ini"});
}

// The length is given because the first byte is a NUL. The last byte is no line feed, so the
// writer has to end that line before it adds the section, hence the "\n" after Binary in the
// expected text.
const QByteArray Binary("\x00\xff[\x00\x01\n\x80\x00", 8);

// A new key goes right after Server=a, ahead of the blank lines that part its section from the
// next. A replaced key keeps the file's spelling: writing FREQUENCY changes the line frequency=5
// to frequency=7. Added lines take over the file's CRLF. In a value, each \r and \n becomes one
// space, so "a\r\n[Evil]" turns into "a  [Evil]" with two spaces and stays on its line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(
        WriteCase{"NewFile", {}, "Frequency", "10", "[POP3Client]\nFrequency=10\n"},
        WriteCase{"NewSectionAfterOthers", "; settings\n[Other]\nx=1\n", "Frequency", "10",
                  "; settings\n[Other]\nx=1\n[POP3Client]\nFrequency=10\n"},
        WriteCase{"KeyReplacedInPlace",
                  "; c\n[POP3Client]\nFrequency = 5\n; about the server\nServer=a\n\n[Other]\n"
                  "Frequency=1\n",
                  "Frequency", "10",
                  "; c\n[POP3Client]\nFrequency=10\n; about the server\nServer=a\n\n[Other]\n"
                  "Frequency=1\n"},
        WriteCase{"NewKeyAtEndOfItsSection", "[POP3Client]\nServer=a\n\n\n[Other]\nx=1\n", "User",
                  "me", "[POP3Client]\nServer=a\nUser=me\n\n\n[Other]\nx=1\n"},
        WriteCase{"NewKeyInEmptySection", "[POP3Client]\n[Other]\n", "User", "me",
                  "[POP3Client]\nUser=me\n[Other]\n"},
        WriteCase{"NamesMatchedWithoutCase", "[pop3client]\nfrequency=5\n", "FREQUENCY", "7",
                  "[pop3client]\nfrequency=7\n"},
        WriteCase{"CrlfKept", "[Other]\r\nx=1\r\n", "User", "me",
                  "[Other]\r\nx=1\r\n[POP3Client]\r\nUser=me\r\n"},
        WriteCase{"NoFinalNewline", "[POP3Client]\nServer=a", "User", "me",
                  "[POP3Client]\nServer=a\nUser=me\n"},
        WriteCase{"LineBreaksCannotAddKeysOrSections",
                  {},
                  "Server",
                  "a\r\n[Evil]\nFrequency=1",
                  "[POP3Client]\nServer=a  [Evil] Frequency=1\n"},
        WriteCase{"BlanksKeptByQuoting", {}, "Server", " a ", "[POP3Client]\nServer=\" a \"\n"},
        WriteCase{"QuotesKeptByQuoting", {}, "Server", "'a'", "[POP3Client]\nServer=\"'a'\"\n"},
        WriteCase{
            "PlainValueUnquoted", {}, "Server", "a \"b\" c", "[POP3Client]\nServer=a \"b\" c\n"},
        WriteCase{"BinaryFileKeptAsItIs", Binary, "User", "me",
                  Binary + "\n[POP3Client]\nUser=me\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// The reader trims blanks and drops one outer pair of quotes, so the writer has to put a pair
// around each value that would lose something that way.
TEST(IniWriteFile, ValuesReadBackAsWritten)
{
    QTemporaryDir dir;
    nuv::IniFile ini(dir.filePath("pop3c.ini"));
    // The empty string must come back as itself and not as the default. Three double quotes need a
    // further pair around them, or the reader would take off the outer two and return a single
    // one.
    const QStringList values{
        "",     " ",     "  lead", "trail\t", "\"q\"",
        "'q'",  "\"",    "a=b;c",  "[x]",     QString::fromUtf8("\xC3\xA4\xE2\x9C\x93"),
        "\"a'", "\"\"\""};
    // Every round overwrites the same key, so each value must also replace the one before it
    // completely.
    for (const QString& value : values) {
        ini.WriteString("POP3Client", "Server", value);
        EXPECT_EQ(ini.ReadString("POP3Client", "Server", "<default>"), value)
            << value.toStdString();
    }
}

TEST(IniWriteFile, WholeValueWrittenEvenWhenLongerThanARead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    nuv::IniFile(path).WriteString("POP3Client", "Server", QString(5000, u'x'));
    // Read as raw bytes, because ReadString cuts a value to 1023 characters; that limit holds for
    // reading, not for what is stored.
    EXPECT_EQ(readBytes(path), "[POP3Client]\nServer=" + QByteArray(5000, 'x') + "\n");
}

// The mask keeps the permission, set-id and sticky bits and drops the file type. A path that
// cannot be examined gives 0, which never equals the expected 0600. stat follows symbolic links,
// so for a link this is the target's mode.
mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(IniWriteFile, NewFileIsReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    // With a umask of 0 nothing is masked out, so the 0600 has to come from the write itself. The
    // umask belongs to the whole process and is therefore put back right after the write.
    const mode_t saved = ::umask(0);
    nuv::IniFile(path).WriteString("POP3Client", "Frequency", "10");
    ::umask(saved);
    EXPECT_EQ(modeOf(path), 0600u);
}

// The file holds the sealed password: whatever mode it had, a write leaves it to its owner.
TEST(IniWriteFile, EveryWriteLeavesTheFileOwnerOnly)
{
    for (const mode_t mode : {0600u, 0644u, 0666u, 0640u, 0604u}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("pop3c.ini");
        writeBytes(path, "[POP3Client]\n");
        // chmod sets the mode exactly, whatever the umask is, which creating the file with that
        // mode would not.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        nuv::IniFile(path).WriteString("POP3Client", "Frequency", "10");
        EXPECT_EQ(modeOf(path), 0600u) << "from " << std::oct << mode;
    }
}

TEST(IniWriteFile, WritesThroughASymbolicLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.ini");
    const QString link = dir.filePath("pop3c.ini");
    writeBytes(real, "[POP3Client]\n");
    ASSERT_TRUE(QFile::link(real, link));
    nuv::IniFile(link).WriteString("POP3Client", "Frequency", "10");
    // Had the write replaced the path it was given, the link would now be a regular file and
    // real.ini would still have its old text.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "[POP3Client]\nFrequency=10\n");
    EXPECT_EQ(modeOf(real), 0600u);
}

// Held writes reach the file in one replacement at the commit; until then, and when the
// commit never comes, the file is as it was.
TEST(IniWriteFile, HeldWritesReachTheFileTogetherAtTheCommitOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    const QByteArray before = "; mine\r\n[POP3Client]\r\nServer=old\r\n";
    writeBytes(path, before);
    {
        // Leaves its scope without a commit: destroying the object must drop the held write, not
        // carry it out.
        nuv::IniFile dropped(path);
        dropped.HoldWrites();
        dropped.WriteString("POP3Client", "Server", "dropped");
    }
    EXPECT_EQ(readBytes(path), before);

    nuv::IniFile ini(path);
    ini.HoldWrites();
    // One replaced key, one new key and one new section, so the commit has to apply three kinds of
    // change to the same text.
    ini.WriteString("POP3Client", "Server", "new");
    ini.WriteString("POP3Client", "User", "ann");
    ini.WriteString("Other", "x", "1");
    EXPECT_EQ(readBytes(path), before);
    // Held writes are not visible to reads: until the commit, ReadString still gives the value in
    // the file.
    EXPECT_EQ(ini.ReadString("POP3Client", "Server", {}), "old");
    ini.CommitWrites();
    // The same text as the writes one by one would give.
    const QString direct = dir.filePath("direct.ini");
    // Starts from the same bytes as the held file, so a difference at the end can only come from
    // holding the writes.
    writeBytes(direct, before);
    nuv::IniFile one(direct);
    one.WriteString("POP3Client", "Server", "new");
    one.WriteString("POP3Client", "User", "ann");
    one.WriteString("Other", "x", "1");
    EXPECT_EQ(readBytes(path), readBytes(direct));
    EXPECT_TRUE(readBytes(path).startsWith("; mine\r\n[POP3Client]\r\nServer=new\r\nUser=ann"));
    // After the commit writes go straight to the file again.
    ini.WriteString("POP3Client", "User", "bob");
    // No second commit is needed for this value to be found, which shows that CommitWrites also
    // ended the holding.
    EXPECT_EQ(ini.ReadString("POP3Client", "User", {}), "bob");
}

TEST(IniWriteFile, ARefusedCommitLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    // A folder inside the temporary one, so that its mode and name can change while the temporary
    // directory itself stays as it is.
    const QString settings = dir.filePath("settings");
    ASSERT_TRUE(QDir().mkdir(settings));
    const QString path = settings + "/pop3c.ini";
    writeBytes(path, "[POP3Client]\nServer=old\n");
    nuv::IniFile ini(path);
    ini.HoldWrites();
    ini.WriteString("POP3Client", "Server", "new");
    // The folder turns read-only between the writes and the commit. Root is not held back
    // by modes, so there the folder is taken away instead.
    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0555), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // The path now leads through a folder that does not exist, which stops root as well; that
        // is why the expected message differs for root.
        ASSERT_TRUE(QDir().rename(settings, settings + "-gone"));
    }
    try {
        ini.CommitWrites();
        ADD_FAILURE() << "the commit was not refused";
    } catch (const nuv::FrameworkError& error) {
        // Why, and what to do, on lines of their own.
        EXPECT_EQ(error.message(),
                  "Unable to write to " + path +
                      (root ? "\nNo such file or directory.\nCheck the disk and the folder, then "
                              "try again."
                            : "\nPermission denied.\nGive yourself write access to its folder, "
                              "then try again."));
    }
    // The checks below need the folder back under its old name, since readBytes would give an
    // empty result for a missing path. The chmod after it restores the owner's write access,
    // without which an ordinary user could not delete the file when the temporary directory is
    // removed.
    if (root) {
        ASSERT_TRUE(QDir().rename(settings + "-gone", settings));
    }
    ::chmod(QFile::encodeName(settings).constData(), 0755);
    EXPECT_EQ(readBytes(path), "[POP3Client]\nServer=old\n");
    // The refused commit must not leave a temporary file beside the settings either.
    EXPECT_EQ(QDir(settings).entryList(QDir::Files | QDir::Hidden), QStringList{"pop3c.ini"});
}

} // namespace
