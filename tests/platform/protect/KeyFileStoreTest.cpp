// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtectTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Neither level of the directory exists beforehand, so both have to be created, and both must be
// closed to other users.
TEST(KeyFileStore, KeyFileIsOwnerOnlyInAnOwnerOnlyDirectory)
{
    QTemporaryDir top;
    const QString directory = top.filePath("share/nuv");
    // With no mask in force, the modes checked below are those the store asks for itself. Under a
    // strict mask, a careless mode would go unnoticed.
    const mode_t saved = ::umask(0);
    keyFileSealer(directory).seal("secret");
    ::umask(saved);
    nuv::KeyFileStore store(directory);
    EXPECT_EQ(modeOf(store.filePath()), 0600u);
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(top.filePath("share")), 0700u);
    EXPECT_EQ(QFileInfo(store.filePath()).size(), qint64(nuv::SealKey::Size));
}

// Each call builds a new sealer, so the second can open the text only with a key read back from
// the directory.
TEST(KeyFileStore, KeyIsKeptBetweenSealers)
{
    QTemporaryDir dir;
    const QString sealed = keyFileSealer(dir.path()).seal("secret");
    EXPECT_EQ(keyFileSealer(dir.path()).unseal(sealed), "secret");
}

// An empty file and lengths on both sides of 32: neither a short nor a long file may be padded or
// cut into a key.
TEST(KeyFileStore, KeyFileOfTheWrongSizeHoldsNoKey)
{
    for (const qsizetype size : {0, 31, 33}) {
        QTemporaryDir dir;
        nuv::KeyFileStore store(dir.path());
        QFile file(store.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'k'));
        file.close();
        EXPECT_FALSE(store.loadKey()) << size;
    }
}

// The path leads through a regular file, so creating the directory fails even for root, whom
// permission bits would not stop.
TEST(KeyFileStore, UnusableDirectoryTakesNoKey)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(nuv::KeyFileStore(dir.filePath("file/nuv")).storeKey(nuv::SealKey::random()));
}

// The customary id of the nobody user on Linux; the tests use it as the group too.
constexpr uid_t Nobody = 65534;

// Gives path to another user: root does it itself, anyone else through sudo, which must not
// ask for a password (run "sudo -v" before the tests).
bool changeOwner(const QString& path, uid_t uid, gid_t gid)
{
    if (::geteuid() == 0)
        return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
    // With -n sudo fails instead of waiting for a password, and -h changes a link itself rather
    // than its target, as lchown does above. A sudo that cannot be started gives a negative
    // result, which also counts as failure.
    return QProcess::execute("sudo",
                             {"-n", "chown", "-h", QString("%1:%2").arg(uid).arg(gid), path}) == 0;
}

// A path given to nobody for the length of a test, and taken back so that it can be removed.
class GivenAway
{
public:
    explicit GivenAway(QString path) : m_path(std::move(path))
    {
        m_given = changeOwner(m_path, Nobody, Nobody);
    }
    // Acts only if the change succeeded, so a skipped case does not call sudo again for nothing.
    ~GivenAway()
    {
        if (m_given)
            changeOwner(m_path, ::getuid(), ::getgid());
    }
    bool given() const { return m_given; }

private:
    QString m_path;
    bool m_given = false;
};

// What lies at the key file's path before the store looks at it.
enum class Entry
{
    KeyFile,
    Link,
    Pipe,
    Directory,
};
enum class Owner
{
    Us,
    OtherOwnsFile,
    OtherOwnsDirectory,
};

// A directory and an entry as found, and what must have become of them. fileMode and fileModeAfter
// count only for Entry::KeyFile; the other rows leave them 0.
struct StartState
{
    const char* name;
    mode_t directoryMode;
    Entry entry;
    mode_t fileMode;
    Owner owner;
    // The outcome: the key file's mode and the directory's afterwards; for a refused place,
    // words of the refusal and the path it names.
    mode_t fileModeAfter;
    mode_t directoryModeAfter;
    // Null when the key must be accepted; this alone decides which half of the test applies.
    const char* refusal;
    bool refusalNamesDirectory;
};

void PrintTo(const StartState& c, std::ostream* out)
{
    *out << c.name;
}

const QByteArray KeptKey(qsizetype(nuv::SealKey::Size), 'k');

// The mode is set by chmod after writing, because the mode of a newly created file depends on the
// umask. A failed assertion leaves only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A file that cannot be opened reads as empty, so comparing it with KeptKey fails as it should.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KeyFilePrivacy : public testing::TestWithParam<StartState>
{
};

// Builds the row's start state, loads the key and checks one of two outcomes: the key is used and
// the modes are narrowed to the owner, or the place is refused and left untouched.
TEST_P(KeyFilePrivacy, PrivateKeyIsUsedOwnKeyIsNarrowedAnyOtherIsRefused)
{
    const StartState& c = GetParam();
    QTemporaryDir top;
    const QString directory = top.filePath("nuv");
    const QString elsewhere = top.filePath("elsewhere.key");
    ASSERT_EQ(::mkdir(QFile::encodeName(directory).constData(), 0700), 0);
    nuv::KeyFileStore store(directory);
    const QString keyFile = store.filePath();
    const QByteArray encoded = QFile::encodeName(keyFile);
    switch (c.entry) {
    case Entry::KeyFile:
        writeFile(keyFile, KeptKey, c.fileMode);
        break;
    // The target is a private file with a valid key, so the link itself is the only ground for
    // refusal.
    case Entry::Link:
        writeFile(elsewhere, KeptKey, 0600);
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), encoded.constData()), 0);
        break;
    case Entry::Pipe:
        // A plain blocking open for reading would hang on a pipe without a writer, so the store
        // must recognise it without waiting.
        ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0);
        break;
    case Entry::Directory:
        ASSERT_EQ(::mkdir(encoded.constData(), 0700), 0);
        break;
    }
    // Comes after the entry is in place and sets the mode exactly; mkdir with 0777 under a umask
    // of 022 would give 0755.
    ASSERT_EQ(::chmod(QFile::encodeName(directory).constData(), c.directoryMode), 0);
    // Declared after the temporary directory and so destroyed before it, which returns the
    // ownership in time for the removal, also when an assertion or the skip leaves the test early.
    std::optional<GivenAway> given;
    if (c.owner != Owner::Us) {
        given.emplace(c.owner == Owner::OtherOwnsFile ? keyFile : directory);
        // A user whose sudo asks for a password still passes the suite; root and a sudo that
        // does not ask (as on a fresh machine and in CI) run these cases.
        if (!given->given())
            GTEST_SKIP() << "cannot give a file to another user: not root, and sudo -n chown "
                            "failed (sudo -v first lets it run without asking)";
    }

    const std::optional<nuv::SealKey> loaded = store.loadKey();
    // Read after loadKey, which is the call that looks at the place and finds the reason.
    const QString refusal = store.refusal();
    EXPECT_EQ(modeOf(directory), c.directoryModeAfter);
    if (c.entry == Entry::KeyFile) {
        EXPECT_EQ(modeOf(keyFile), c.fileModeAfter);
    }
    if (c.refusal == nullptr) {
        ASSERT_TRUE(loaded);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(loaded->data()),
                             qsizetype(nuv::SealKey::Size)),
                  KeptKey);
        EXPECT_EQ(refusal, QString());
        // A place that was accepted must also take a new key.
        EXPECT_TRUE(store.storeKey(nuv::SealKey::random()));
        return;
    }

    EXPECT_FALSE(loaded);
    const QString named = c.refusalNamesDirectory ? directory : keyFile;
    // The refusal has to name the culprit, the directory or the key file, directly followed by the
    // reason.
    EXPECT_TRUE(refusal.contains(named + " " + c.refusal)) << refusal.toStdString();
    // Nor is a new key put in its place.
    EXPECT_FALSE(store.storeKey(nuv::SealKey::random()));
    // The failed store must give the same reason as the failed load.
    EXPECT_EQ(store.refusal(), refusal);
    // Taken back first: a user who is not root could not read nobody's file.
    given.reset();
    if (c.entry == Entry::KeyFile) {
        EXPECT_EQ(contentsOf(keyFile), KeptKey);
    }
    // Neither the link nor the file behind it may be replaced by the refused attempt to store.
    if (c.entry == Entry::Link) {
        EXPECT_EQ(QFileInfo(keyFile).symLinkTarget(), elsewhere);
        EXPECT_EQ(contentsOf(elsewhere), KeptKey);
    }
}

// Our own entries are narrowed: a file of 0640 in a directory of 0777 ends as 0600 in 0700.
// Another user's directory keeps its 0777, since a refused place is not changed.
INSTANTIATE_TEST_SUITE_P(
    StartStates, KeyFilePrivacy,
    testing::Values(
        StartState{"PrivateFile", 0700, Entry::KeyFile, 0600, Owner::Us, 0600, 0700, nullptr,
                   false},
        StartState{"ReadableFile", 0700, Entry::KeyFile, 0644, Owner::Us, 0600, 0700, nullptr,
                   false},
        StartState{"WritableFile", 0700, Entry::KeyFile, 0666, Owner::Us, 0600, 0700, nullptr,
                   false},
        StartState{"ReadableDirectory", 0755, Entry::KeyFile, 0600, Owner::Us, 0600, 0700, nullptr,
                   false},
        StartState{"WritableDirectory", 0777, Entry::KeyFile, 0640, Owner::Us, 0600, 0700, nullptr,
                   false},
        StartState{"Link", 0700, Entry::Link, 0, Owner::Us, 0, 0700, "is a symbolic link", false},
        StartState{"Pipe", 0700, Entry::Pipe, 0, Owner::Us, 0, 0700, "is not a regular file",
                   false},
        StartState{"DirectoryAsKeyFile", 0700, Entry::Directory, 0, Owner::Us, 0, 0700,
                   "is not a regular file", false},
        StartState{"FileOfAnotherUser", 0700, Entry::KeyFile, 0600, Owner::OtherOwnsFile, 0600,
                   0700, "belongs to another user", false},
        // Another user's file is left as it is, though others can read it.
        StartState{"OpenFileOfAnotherUser", 0700, Entry::KeyFile, 0644, Owner::OtherOwnsFile, 0644,
                   0700, "belongs to another user", false},
        StartState{"DirectoryOfAnotherUser", 0777, Entry::KeyFile, 0600, Owner::OtherOwnsDirectory,
                   0600, 0777, "belongs to another user", true}),
    [](const testing::TestParamInfo<StartState>& info) { return info.param.name; });

} // namespace
