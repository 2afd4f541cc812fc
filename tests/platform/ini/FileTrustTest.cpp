// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/FileTrust.h"
#include "IniTestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each row builds a folder and a file with the given modes, perhaps with a link to the file, and
// asks nuv::whyOthersCanChange about the path. No value means that others can change nothing;
// otherwise the text gives the reason, and only its start is compared. A file of another user
// needs rights that a mode cannot give, so it has a test of its own.
struct TrustCase
{
    const char* name;
    mode_t folderMode;
    mode_t fileMode;    // 0: no file
    bool throughLink;   // the path is a link, in a private folder, to the file
    const char* reason; // nullptr: trusted; else how the reason starts
};

void PrintTo(const TrustCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileTrust : public testing::TestWithParam<TrustCase>
{
};

TEST_P(FileTrust, NamesWhatOthersCanChange)
{
    const TrustCase& c = GetParam();
    QTemporaryDir top;
    const QString folder = top.filePath("program");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + "/pop3c.ini";
    if (c.fileMode != 0) {
        writeBytes(file, "[POP3Client]\n");
        // Set by chmod after the file is written, since the umask would take bits such as 0666
        // away at creation.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
    QString path = file;
    // QTemporaryDir gives its folder to the owner alone, so any reason found through the link must
    // come from the file or the folder it leads to.
    if (c.throughLink) {
        path = top.filePath("pop3c.ini");
        ASSERT_TRUE(QFile::link(file, path));
    }

    const std::optional<QString> reason = nuv::whyOthersCanChange(path);
    if (c.reason == nullptr) {
        EXPECT_FALSE(reason) << reason->toStdString();
    } else {
        ASSERT_TRUE(reason);
        EXPECT_TRUE(reason->startsWith(QString::fromUtf8(c.reason))) << reason->toStdString();
    }
}

// In a folder of mode 0777 others can swap even a file of mode 0600 for their own. The sticky bit
// in 01777 stops that, as only the owner of the file or the folder, or root, may remove or rename
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTrust,
    testing::Values(
        TrustCase{"OwnerOnly", 0700, 0600, false, nullptr},
        TrustCase{"ReadableByOthers", 0755, 0644, false, nullptr},
        TrustCase{"WritableByOthers", 0755, 0666, false, "Other users can change"},
        TrustCase{"InAFolderOthersCanWrite", 0777, 0600, false, "Other users can replace"},
        TrustCase{"InAStickyFolder", 01777, 0600, false, nullptr},
        TrustCase{"NoFile", 0700, 0, false, nullptr},
        TrustCase{"LinkToAPrivateFile", 0700, 0600, true, nullptr},
        TrustCase{"LinkToAFileOthersCanWrite", 0700, 0666, true, "Other users can change"},
        TrustCase{"LinkIntoAFolderOthersCanWrite", 0777, 0600, true, "Other users can replace"}));

// Giving a file away takes root, or a sudo that does not ask for a password (as on a fresh
// machine and in CI); the modes above need neither.
TEST(FileTrustOwner, AFileOfAnotherUserIsNotTrusted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    writeBytes(path, "[POP3Client]\n");
    // With "-n" sudo fails at once instead of waiting for a password, and the test is then
    // skipped.
    const bool given = ::geteuid() == 0
                           ? ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0
                           : QProcess::execute("sudo", {"-n", "chown", "65534:65534", path}) == 0;
    if (!given)
        GTEST_SKIP() << "cannot give a file to another user: not root, and sudo -n chown failed";
    const std::optional<QString> reason = nuv::whyOthersCanChange(path);
    ASSERT_TRUE(reason);
    EXPECT_EQ(*reason, path + " belongs to another user.");
}

} // namespace
