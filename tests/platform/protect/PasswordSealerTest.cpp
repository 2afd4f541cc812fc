// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtectTestSupport.h"
#include "platform/core/FrameworkError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PasswordSealer, UnsealGivesBackWhatWasSealed)
{
    QTemporaryDir dir;
    nuv::PasswordSealer sealer = keyFileSealer(dir.path());
    // The list covers the empty password, text beyond ASCII including an emoji that takes two
    // UTF-16 units, a long one, and two that look like markers. The last shows that a password
    // resembling sealed text is still sealed, not passed through.
    const QStringList passwords{
        "",
        "hunter2",
        QString::fromUtf8("p\xC3\xA4ss w\xC3\xB6rd \xE2\x9C\x93 \xF0\x9F\x99\x82"),
        QString(10000, u'x'),
        ".not_saved",
        "nuv-sealed:1:"};
    for (const QString& password : passwords) {
        const QString sealed = sealer.seal(password);
        EXPECT_TRUE(nuv::isSealedText(sealed));
        EXPECT_NE(sealed, ".not_saved");
        EXPECT_EQ(sealer.unseal(sealed), password);
    }
}

TEST(PasswordSealer, EverySealUsesAFreshNonce)
{
    QTemporaryDir dir;
    nuv::PasswordSealer sealer = keyFileSealer(dir.path());
    const QString first = sealer.seal("same");
    const QString second = sealer.seal("same");
    EXPECT_NE(first, second);
    // Equal lengths for the same password mean that the two texts differ in their content alone,
    // under one and the same key.
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(sealer.unseal(second), "same");
}

TEST(PasswordSealer, PlainValuesAreNotSealedText)
{
    // The last two pin down the match: the bare word without its ":1:" is not enough, and a
    // leading space already rules a text out.
    for (const char* plain : {"", ".not_saved", "hunter2", "nuv-sealed", " nuv-sealed:1:x"})
        EXPECT_FALSE(nuv::isSealedText(plain)) << plain;
}

TEST(PasswordSealer, DamagedOrForeignValuesDoNotUnseal)
{
    QTemporaryDir mine;
    QTemporaryDir theirs;
    nuv::PasswordSealer sealer = keyFileSealer(mine.path());
    const QString sealed = sealer.seal("secret");
    const qsizetype prefix = QString(nuv::PasswordSealer::SealedPrefix).size();
    QString flipped = sealed;
    // Picks a letter that surely differs: an 'A' becomes 'B', anything else becomes 'A'. The
    // length stays the same, so only the content can give the damage away.
    flipped[prefix + 10] = flipped[prefix + 10] == u'A' ? u'B' : u'A';

    // In turn: no prefix, nothing after the prefix, a cut end, one changed character, extra text
    // at the end, characters outside the Base64 alphabet, and a body of only four characters. Each
    // must give nullopt, not an exception or a wrong password.
    const QStringList damaged{
        "hunter2",
        nuv::PasswordSealer::SealedPrefix,
        sealed.left(sealed.size() - 4),
        flipped,
        sealed + "AAAA",
        sealed.left(prefix) + "!!!!" + sealed.mid(prefix + 4),
        sealed.left(prefix) + "AAAA",
    };
    for (const QString& text : damaged)
        EXPECT_EQ(sealer.unseal(text), std::nullopt) << text.toStdString();

    // Another user's key, or another key of this one: the tag does not match.
    nuv::PasswordSealer other = keyFileSealer(theirs.path());
    // Unsealing never makes a key, so without this seal the next check would pass merely because
    // there is no key to try.
    other.seal("their own key is made here");
    EXPECT_EQ(other.unseal(sealed), std::nullopt);
}

TEST(PasswordSealer, LostKeyGivesNothingAndMakesNoNewKey)
{
    QTemporaryDir dir;
    nuv::PasswordSealer sealer = keyFileSealer(dir.path());
    const QString sealed = sealer.seal("secret");
    nuv::KeyFileStore store(dir.path());
    // The file goes while the sealer lives on, so unseal must look in the store again and not rely
    // on a key remembered from the seal.
    ASSERT_TRUE(QFile::remove(store.filePath()));
    EXPECT_EQ(sealer.unseal(sealed), std::nullopt);
    // A fresh key could not open the old text anyway; only sealing may create one.
    EXPECT_FALSE(QFile::exists(store.filePath()));
}

// A store that holds nothing and takes nothing: an unreachable keyring.
class UnreachableStore : public nuv::KeyStore
{
public:
    std::optional<nuv::SealKey> loadKey() override { return std::nullopt; }
    // Returning false sends the sealer on to the next store in its list; when no store is left,
    // seal throws.
    bool storeKey(const nuv::SealKey&) override { return false; }
};

TEST(PasswordSealer, NewKeyGoesToTheFirstStoreThatTakesIt)
{
    QTemporaryDir first;
    QTemporaryDir second;
    // Stores are tried in argument order: the first refuses, the second takes the key, and the
    // third must stay untouched.
    nuv::PasswordSealer sealer = sealerOver(std::make_unique<UnreachableStore>(),
                                            std::make_unique<nuv::KeyFileStore>(first.path()),
                                            std::make_unique<nuv::KeyFileStore>(second.path()));
    const QString sealed = sealer.seal("secret");
    EXPECT_TRUE(QFile::exists(nuv::KeyFileStore(first.path()).filePath()));
    EXPECT_FALSE(QFile::exists(nuv::KeyFileStore(second.path()).filePath()));
    // A sealer that knows only this one file can unseal, so the key written there is the key that
    // was used.
    EXPECT_EQ(keyFileSealer(first.path()).unseal(sealed), "secret");
}

TEST(PasswordSealer, NoStoreTakingAKeyIsAnError)
{
    nuv::PasswordSealer sealer = sealerOver(std::make_unique<UnreachableStore>());
    EXPECT_THROW(sealer.seal("secret"), nuv::FrameworkError);
}

// A key file that is a link to the key is not used; the user learns why.
TEST(PasswordSealer, RefusedKeyFileIsWhySealingFails)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    keyFileSealer(elsewhere.path()).seal("makes a key");
    const nuv::KeyFileStore store(dir.path());
    // The link leads to a usable key, so only its being a link can be the reason for the refusal.
    ASSERT_TRUE(QFile::link(nuv::KeyFileStore(elsewhere.path()).filePath(), store.filePath()));
    nuv::PasswordSealer sealer = sealerOver(std::make_unique<UnreachableStore>(),
                                            std::make_unique<nuv::KeyFileStore>(dir.path()));
    try {
        sealer.seal("secret");
        // Reached only if seal returned normally.
        ADD_FAILURE() << "sealed over a refused key file";
    } catch (const nuv::FrameworkError& error) {
        EXPECT_TRUE(
            error.message().startsWith("The key file " + store.filePath() + " is a symbolic link"))
            << error.what();
        EXPECT_EQ(error.message(), sealer.lastRefusal());
    }
}

TEST(PasswordSealer, UnsealTellsWhyTheKeyFileWasNotUsed)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    nuv::PasswordSealer sealer = keyFileSealer(dir.path());
    const QString sealed = sealer.seal("secret");
    const QString keyFile = nuv::KeyFileStore(dir.path()).filePath();
    const QString moved = elsewhere.filePath("seal.key");
    ASSERT_TRUE(QFile::rename(keyFile, moved));
    // Following the link would find the very key that sealed the text, so a nullopt below comes
    // from the refusal and not from a wrong key.
    ASSERT_TRUE(QFile::link(moved, keyFile));

    EXPECT_EQ(sealer.unseal(sealed), std::nullopt);
    EXPECT_TRUE(sealer.lastRefusal().contains(keyFile)) << sealer.lastRefusal().toStdString();

    // Removes the link itself, not the key it points to, which then moves back into place.
    ASSERT_TRUE(QFile::remove(keyFile));
    ASSERT_TRUE(QFile::rename(moved, keyFile));
    EXPECT_EQ(sealer.unseal(sealed), "secret");
    // A successful unseal clears the earlier reason, so callers do not see an outdated one.
    EXPECT_EQ(sealer.lastRefusal(), QString());
}

// The keyring comes and goes: a value sealed under either store's key still unseals, and
// sealing keeps to the key of the first store that holds one.
TEST(PasswordSealer, ValuesSealedUnderEitherStoreStillUnseal)
{
    // A key file plays the keyring's part here, so the test needs no D-Bus session.
    QTemporaryDir keyring;
    QTemporaryDir keyFile;
    const QString underKeyFile = keyFileSealer(keyFile.path()).seal("from the key file");
    const QString underKeyring = keyFileSealer(keyring.path()).seal("from the keyring");
    nuv::PasswordSealer both = sealerOver(std::make_unique<nuv::KeyFileStore>(keyring.path()),
                                          std::make_unique<nuv::KeyFileStore>(keyFile.path()));
    // The first store does hold a key, but the wrong one for this text: unseal must go on to the
    // next store when a key does not fit.
    EXPECT_EQ(both.unseal(underKeyFile), "from the key file");
    EXPECT_EQ(both.unseal(underKeyring), "from the keyring");
    EXPECT_EQ(keyFileSealer(keyring.path()).unseal(both.seal("new")), "new");
}

TEST(PasswordSealer, SealingUsesAKeyAlreadyKeptFurtherDown)
{
    QTemporaryDir first;
    QTemporaryDir second;
    const QString earlier = keyFileSealer(second.path()).seal("earlier");
    // The empty store comes first, yet sealing must look through the later ones before it makes a
    // key; otherwise a second key would appear in the first store.
    nuv::PasswordSealer sealer = sealerOver(std::make_unique<nuv::KeyFileStore>(first.path()),
                                            std::make_unique<nuv::KeyFileStore>(second.path()));
    EXPECT_EQ(keyFileSealer(second.path()).unseal(sealer.seal("later")), "later");
    EXPECT_FALSE(QFile::exists(nuv::KeyFileStore(first.path()).filePath()));
    EXPECT_EQ(sealer.unseal(earlier), "earlier");
}

} // namespace
