#include "ProtectTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(KeyFileStore, KeyFileIsOwnerOnlyInAnOwnerOnlyDirectory)
{
    QTemporaryDir top;
    const QString directory = top.filePath("share/nuv");
    const mode_t saved = ::umask(0);
    keyFileSealer(directory).seal("secret");
    ::umask(saved);
    nuv::KeyFileStore store(directory);
    EXPECT_EQ(modeOf(store.filePath()), 0600u);
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(top.filePath("share")), 0700u);
    EXPECT_EQ(QFileInfo(store.filePath()).size(), qint64(nuv::SealKey::Size));
}

TEST(KeyFileStore, KeyIsKeptBetweenSealers)
{
    QTemporaryDir dir;
    const QString sealed = keyFileSealer(dir.path()).seal("secret");
    EXPECT_EQ(keyFileSealer(dir.path()).unseal(sealed), "secret");
}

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

TEST(KeyFileStore, UnusableDirectoryTakesNoKey)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(nuv::KeyFileStore(dir.filePath("file/nuv")).storeKey(nuv::SealKey::random()));
}

} // namespace
