// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/ProgramThemeIcon.h"
#include "platform/tray/LoadIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nuv;

namespace {

// Puts the program's icon into the hicolor theme of a folder of icon themes, as the install
// does; with an index, as the desktop's hicolor has one.
void installProgramIcon(const QString& iconsDir, bool withIndex, const QString& name = "nuv")
{
    // A failed ASSERT leaves only this helper, not the test that called it, and needs the helper
    // to return void.
    ASSERT_TRUE(QDir().mkpath(iconsDir + "/hicolor/48x48/apps"));
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(iconsDir + "/hicolor/48x48/apps/" + name + ".png"));
    if (!withIndex)
        return;
    QFile index(iconsDir + "/hicolor/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                "[48x48/apps]\nSize=48\nType=Fixed\n");
}

// The desktop's icon theme is the one under the given folder, for the test's length.
class ProgramThemeIconTest : public ::testing::Test
{
protected:
    // The theme name and search paths belong to the whole process, so the old values are saved
    // before the body replaces them and the destructor puts them back for later tests.
    ProgramThemeIconTest()
        : m_searchPaths(QIcon::themeSearchPaths()), m_themeName(QIcon::themeName())
    {
        QIcon::setThemeName("hicolor");
        // The folder need not exist: only the test that installs an icon there creates it.
        QIcon::setThemeSearchPaths({dir.filePath("desktop/icons")});
    }
    ~ProgramThemeIconTest() override
    {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_themeName);
    }

    QTemporaryDir dir;

private:
    QStringList m_searchPaths;
    QString m_themeName;
};

} // namespace

TEST_F(ProgramThemeIconTest, IconBesideTheInstallIsNamedWithItsFolder)
{
    // No index is written here, so the icon must be found from its place beside the program:
    // prefix/bin leads to prefix/share/icons.
    installProgramIcon(dir.filePath("prefix/share/icons"), false);
    installProgramIcon(dir.filePath("prefix/share/icons"), false, "nuv-error");
    const ProgramThemeIcon icon(dir.filePath("prefix/bin"));
    // Icons are matched by their resource, not by one object: each call loads a new one.
    EXPECT_EQ(icon.nameFor(LoadIconA("MAINICON")), "nuv");
    EXPECT_EQ(icon.nameFor(LoadIconA("ICONERROR")), "nuv-error");
    EXPECT_EQ(icon.themePath(), dir.filePath("prefix/share/icons"));
    EXPECT_EQ(icon.nameFor(LoadIconA("TESTICON")), "") << "another picture has no theme icon";
}

TEST_F(ProgramThemeIconTest, IconInTheDesktopsThemeIsNamedAlone)
{
    installProgramIcon(dir.filePath("desktop/icons"), true);
    const ProgramThemeIcon icon(dir.filePath("prefix/bin"));
    EXPECT_EQ(icon.nameFor(LoadIconA("MAINICON")), "nuv");
    // The desktop's theme already finds the name, so a host needs no extra folder and the path
    // stays empty.
    EXPECT_EQ(icon.themePath(), "");
}

TEST_F(ProgramThemeIconTest, NoIconInstalledNamesNone)
{
    const ProgramThemeIcon icon(dir.filePath("prefix/bin"));
    // An empty name tells the caller that there is no theme icon to point to, even for the
    // program's own picture.
    EXPECT_EQ(icon.nameFor(LoadIconA("MAINICON")), "");
}
