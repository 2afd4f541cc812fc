// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsPath.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Paths are relative to a new folder of the test's own, which "@" stands for in the
// environment's values and in the notes.
struct Case
{
    const char* name;
    // Where the program is said to lie. The test makes this folder and passes it to
    // locateSettings.
    const char* programDir;
    QStringList files; // made before the start, each holding its own path as text
    // Added to a HOME that the test sets for every row.
    QList<QPair<QString, QString>> environment;
    const char* settingsPath;
    const char* settingsFrom; // the file whose text the settings hold after, or nullptr
    // The expected notes, complete and in order; an empty list means that nothing may be said.
    QStringList notes;
    // Paths that must no longer exist after the first start.
    QStringList goneAfter;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The default place for user data, used when XDG_DATA_HOME is not set. The row
// EarlierPackageCopyUnderXdgDataHome sets it to "@/data" and so has its earlier file in
// data/nuv/program instead.
const QString copyDir = QStringLiteral("home/.local/share/nuv/program");
const QString packageCopy = copyDir + QStringLiteral("/pop3c.ini");
const QString oldCopyFiles[] = {copyDir + QStringLiteral("/nuv"),
                                copyDir + QStringLiteral("/installed-from")};

// In these rows a program in a "bin" folder uses the configuration folder, unless a settings file
// lies beside it or an earlier file cannot be moved. The "build" and "portable" folders keep their
// settings beside the program. Rows with an earlier file expect it to be moved, except where the
// new place already has settings or cannot be made.
const Case cases[] = {
    {"BuildTree", "build", {}, {}, "build/pop3c.ini", nullptr, {}, {}},
    {"PortableFolderWithoutSettings", "portable", {}, {}, "portable/pop3c.ini", nullptr, {}, {}},
    {"PortableFolderWithSettings",
     "portable",
     {"portable/pop3c.ini"},
     {},
     "portable/pop3c.ini",
     "portable/pop3c.ini",
     {},
     {}},
    {"InstalledUsesXdgConfigHome",
     "usr/bin",
     {},
     {{"XDG_CONFIG_HOME", "@/config"}},
     "config/nuv/pop3c.ini",
     nullptr,
     {},
     {}},
    {"InstalledWithoutXdgConfigHomeUsesDotConfig",
     "usr/bin",
     {},
     {},
     "home/.config/nuv/pop3c.ini",
     nullptr,
     {},
     {}},
    {"RelativeXdgConfigHomeIsIgnored",
     "usr/bin",
     {},
     {{"XDG_CONFIG_HOME", "config"}},
     "home/.config/nuv/pop3c.ini",
     nullptr,
     {},
     {}},
    {"InstalledWithSettingsBesideKeepsThem",
     "prefix/bin",
     {"prefix/bin/pop3c.ini"},
     {},
     "prefix/bin/pop3c.ini",
     "prefix/bin/pop3c.ini",
     {},
     {}},
    {"EarlierPackageCopyIsMovedAndItsProgramRemoved",
     "usr/bin",
     {packageCopy, oldCopyFiles[0], oldCopyFiles[1]},
     {},
     "home/.config/nuv/pop3c.ini",
     "home/.local/share/nuv/program/pop3c.ini",
     {"moved your settings from @/home/.local/share/nuv/program/pop3c.ini to "
      "@/home/.config/nuv/pop3c.ini",
      "removed the copy of the program that the earlier package ran, "
      "@/home/.local/share/nuv/program/nuv"},
     {copyDir}},
    {"EarlierPackageCopyUnderXdgDataHome",
     "usr/bin",
     {"data/nuv/program/pop3c.ini"},
     {{"XDG_DATA_HOME", "@/data"}, {"XDG_CONFIG_HOME", "@/config"}},
     "config/nuv/pop3c.ini",
     "data/nuv/program/pop3c.ini",
     {"moved your settings from @/data/nuv/program/pop3c.ini to @/config/nuv/pop3c.ini"},
     {"data/nuv/program/pop3c.ini"}},
    {"EarlierPerUserInstallIsMoved",
     "prefix/bin",
     {"prefix/lib/nuv/pop3c.ini"},
     {},
     "home/.config/nuv/pop3c.ini",
     "prefix/lib/nuv/pop3c.ini",
     {"moved your settings from @/prefix/lib/nuv/pop3c.ini to @/home/.config/nuv/pop3c.ini"},
     {"prefix/lib/nuv/pop3c.ini"}},
    {"SettingsAlreadyInTheNewPlaceWin",
     "usr/bin",
     {packageCopy, "home/.config/nuv/pop3c.ini"},
     {},
     "home/.config/nuv/pop3c.ini",
     "home/.config/nuv/pop3c.ini",
     {},
     {}},
    // A file where the configuration folder should be: no one, root included, can make it.
    {"MoveThatCannotWriteTheNewPlaceKeepsTheEarlierFile",
     "usr/bin",
     {packageCopy, oldCopyFiles[0], oldCopyFiles[1], "blocked"},
     {{"XDG_CONFIG_HOME", "@/blocked/config"}},
     "home/.local/share/nuv/program/pop3c.ini",
     "home/.local/share/nuv/program/pop3c.ini",
     {"could not move your settings from @/home/.local/share/nuv/program/pop3c.ini to "
      "@/blocked/config/nuv/pop3c.ini: @/blocked is not a folder; using "
      "@/home/.local/share/nuv/program/pop3c.ini"},
     {}},
    {"NewPlaceThatCannotBeMadeIsSaid",
     "usr/bin",
     {"blocked"},
     {{"XDG_CONFIG_HOME", "@/blocked/config"}},
     "blocked/config/nuv/pop3c.ini",
     nullptr,
     {"your settings cannot be saved: @/blocked is not a folder"},
     {}},
};

class SettingsPath : public ::testing::TestWithParam<Case>
{
protected:
    QString at(const QString& relative) const { return m_dir.filePath(relative); }
    // Works on its own copy of the text. "@/config" becomes a path in the test's folder, while a
    // value without "@" stays as it is, which RelativeXdgConfigHomeIsIgnored needs for its
    // relative "config".
    QString expand(QString text) const { return text.replace(QLatin1Char('@'), m_dir.path()); }
    QStringList expand(const QStringList& texts) const
    {
        QStringList expanded;
        for (const QString& text : texts)
            expanded << expand(text);
        return expanded;
    }
    // A file that cannot be opened reads as empty text, which matches no settingsFrom, so the
    // comparison fails as it should.
    QString contents(const QString& relative) const
    {
        QFile file(at(relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The file's content is its own relative path, so after a move the text still tells where the
    // settings came from. A failed ASSERT leaves only this helper; the test is marked as failed
    // but goes on.
    void make(const QString& relative) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at(relative)).path()));
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(relative.toUtf8());
    }

    QTemporaryDir m_dir;
};

// Gives the permission bits together with set-user-ID, set-group-ID and sticky. A path that cannot
// be examined gives 0, which never equals the 0700 expected below.
mode_t modeOf(const QString& path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_P(SettingsPath, FindsTheFileAndMovesEarlierSettingsOnce)
{
    const Case& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(at(QString::fromLatin1(c.programDir))));
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("home"))));
    for (const QString& file : c.files)
        make(file);
    // Starts empty instead of from the system's environment, so XDG variables set on the machine
    // running the tests cannot change the outcome.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), at(QStringLiteral("home")));
    for (const auto& [name, value] : c.environment)
        environment.insert(name, expand(value));

    // The first start, which does the moving and removing that the row describes.
    const nuv::SettingsLocation location =
        nuv::locateSettings(at(QString::fromLatin1(c.programDir)), environment);
    EXPECT_EQ(location.path, at(QString::fromLatin1(c.settingsPath)));
    EXPECT_EQ(location.notes, expand(c.notes));
    if (c.settingsFrom) {
        // For EarlierPerUserInstallIsMoved the file at home/.config/nuv/pop3c.ini has to hold the
        // text "prefix/lib/nuv/pop3c.ini".
        EXPECT_EQ(contents(QString::fromLatin1(c.settingsPath)),
                  QString::fromLatin1(c.settingsFrom));
    } else {
        EXPECT_FALSE(QFileInfo::exists(location.path)) << "a settings file came from nowhere";
    }
    for (const QString& gone : c.goneAfter)
        EXPECT_FALSE(QFileInfo::exists(at(gone))) << gone.toStdString() << " is still there";
    const QString folder = QFileInfo(location.path).path();
    // Only the new places are held to owner-only access. In SettingsAlreadyInTheNewPlaceWin the
    // folder was made by make() with default permissions, so locateSettings has to narrow an
    // existing folder as well as a new one.
    if (folder.startsWith(at(QStringLiteral("home/.config"))) ||
        folder.startsWith(at(QStringLiteral("config")))) {
        EXPECT_EQ(modeOf(folder), 0700u) << "the settings folder is open to others";
    }

    // A second start with the same folder and environment, on the files that the first one left
    // behind.
    const nuv::SettingsLocation again =
        nuv::locateSettings(at(QString::fromLatin1(c.programDir)), environment);
    EXPECT_EQ(again.path, location.path) << "a second start found other settings";
    // A failure still holds at the next start and has to be reported in the same words. A finished
    // move, or a start that had nothing to say, has to be silent the second time.
    if (!c.notes.isEmpty() && !c.notes[0].startsWith(QLatin1String("moved"))) {
        EXPECT_EQ(again.notes, location.notes) << "a failure was said differently the second time";
    } else {
        EXPECT_EQ(again.notes, QStringList()) << "the move was not done once and for all";
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, SettingsPath, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two spellings of one path, through a symbolic link and through "..", have to give the same
// result, both before and after the file exists.
TEST(SettingsPathFile, CanonicalPathIsTheSameHoweverTheFileIsReached)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real/nuv")));
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    const QString real =
        QFileInfo(dir.filePath(QStringLiteral("real/nuv/pop3c.ini"))).absoluteFilePath();
    // Only the folder is resolved and the file name added by hand, because canonicalFilePath
    // returns an empty text for a file that does not exist yet. Resolving also covers a temporary
    // folder that is itself reached through a link.
    const QString expected =
        QFileInfo(dir.filePath(QStringLiteral("real/nuv"))).canonicalFilePath() +
        QStringLiteral("/pop3c.ini");
    EXPECT_EQ(
        nuv::canonicalSettingsFilePath(dir.filePath(QStringLiteral("link/nuv/../nuv/pop3c.ini"))),
        expected)
        << "a file not made yet";
    // Creates the file at its real place and asks again through the link, so the path must not
    // change once settings are first saved.
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(nuv::canonicalSettingsFilePath(dir.filePath(QStringLiteral("link/nuv/pop3c.ini"))),
              expected);
}

} // namespace
