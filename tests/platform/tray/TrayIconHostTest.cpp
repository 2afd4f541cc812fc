// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/TrayIconHost.h"

#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using namespace nuv;

namespace {

// Checks how a tray icon host applies add, modify and delete records, by sending them through
// notify and reading back the icon and tooltip it holds. The fixture supplies one window and one
// host per test, and records that differ in flags, colour and tip. Each call here builds a
// separate icon with its own cache key, even for the same colour, so tests compare against the
// icon stored in the record they sent.
QIcon colouredIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class TrayIconHostTest : public ::testing::Test
{
protected:
    // Fills the icon and tip whatever the flags say, so a test can pass values that the host must
    // ignore.
    NotifyIconData record(quint32 flags, Qt::GlobalColor colour, const QString& tip)
    {
        NotifyIconData data;
        data.cbSize = NOTIFYICONDATA_V1_SIZE;
        data.hWnd = &window;
        data.uID = 1;
        data.uFlags = flags;
        data.uCallbackMessage = WM_USER;
        data.hIcon = colouredIcon(colour);
        setTip(data, tip);
        return data;
    }

    void expectShows(const QIcon& icon, const QString& tip)
    {
        // A fatal failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(host.hasIcon());
        // Copies of a QIcon share the cache key, so equal keys mean the same icon and not merely a
        // similar one.
        EXPECT_EQ(host.icon().cacheKey(), icon.cacheKey());
        EXPECT_EQ(host.toolTip(), tip);
    }

    // Declared before the host and so destroyed after it, which keeps the pointer in the records
    // valid for the host's whole life.
    QWidget window;
    TrayIconHost host;
};

} // namespace

TEST_F(TrayIconHostTest, ModifyBeforeAddReachesNoIcon)
{
    NotifyIconData early; // still zero size, window and identifier
    early.uFlags = NIF_ICON | NIF_TIP;
    early.hIcon = colouredIcon(Qt::red);
    setTip(early, "Nuv Disabled");
    EXPECT_FALSE(host.notify(NIM_MODIFY, early));
    EXPECT_FALSE(host.hasIcon());

    const NotifyIconData added = record(NIF_MESSAGE | NIF_ICON | NIF_TIP, Qt::blue, "No messages");
    ASSERT_TRUE(host.notify(NIM_ADD, added));
    expectShows(added.hIcon, "No messages");
}

TEST_F(TrayIconHostTest, AddTakesOnlyTheFlaggedFields)
{
    // The record carries a tip but not NIF_TIP, so the tooltip must stay empty.
    const NotifyIconData added = record(NIF_ICON, Qt::blue, "No messages");
    ASSERT_TRUE(host.notify(NIM_ADD, added));
    expectShows(added.hIcon, "");
}

TEST_F(TrayIconHostTest, ModifyChangesOnlyTheFlaggedFields)
{
    const NotifyIconData added = record(NIF_MESSAGE | NIF_ICON | NIF_TIP, Qt::blue, "No messages");
    ASSERT_TRUE(host.notify(NIM_ADD, added));

    const NotifyIconData checking = record(NIF_ICON | NIF_TIP, Qt::green, "Checking eMail...");
    ASSERT_TRUE(host.notify(NIM_MODIFY, checking));
    expectShows(checking.hIcon, "Checking eMail...");

    // The red icon comes without NIF_ICON, so the green one from the previous modify must remain
    // while the tip changes.
    ASSERT_TRUE(host.notify(NIM_MODIFY, record(NIF_TIP, Qt::red, "No messages.")));
    expectShows(checking.hIcon, "No messages.");
}

TEST_F(TrayIconHostTest, RecordNamingAnotherIconChangesNothing)
{
    const NotifyIconData added = record(NIF_MESSAGE | NIF_ICON | NIF_TIP, Qt::blue, "No messages");
    ASSERT_TRUE(host.notify(NIM_ADD, added));

    QWidget otherWindow;
    NotifyIconData wrongSize = record(NIF_ICON | NIF_TIP, Qt::red, "changed");
    wrongSize.cbSize = 0;
    // Each copy mends the previous mismatch before adding its own, so every record differs from
    // the added one in just one identifying field: size, window or uID.
    NotifyIconData wrongWindow = wrongSize;
    wrongWindow.cbSize = NOTIFYICONDATA_V1_SIZE;
    wrongWindow.hWnd = &otherWindow;
    NotifyIconData wrongId = wrongWindow;
    wrongId.hWnd = &window;
    wrongId.uID = 2;
    for (const NotifyIconData* wrong : {&wrongSize, &wrongWindow, &wrongId}) {
        EXPECT_FALSE(host.notify(NIM_MODIFY, *wrong));
        EXPECT_FALSE(host.notify(NIM_DELETE, *wrong));
        expectShows(added.hIcon, "No messages");
    }
}

TEST_F(TrayIconHostTest, AddNeedsARecordOfTheKnownSizeWithAWindow)
{
    NotifyIconData noSize = record(NIF_ICON | NIF_TIP, Qt::blue, "No messages");
    noSize.cbSize = 0;
    NotifyIconData noWindow = record(NIF_ICON | NIF_TIP, Qt::blue, "No messages");
    noWindow.hWnd = nullptr;
    EXPECT_FALSE(host.notify(NIM_ADD, noSize));
    EXPECT_FALSE(host.notify(NIM_ADD, noWindow));
    EXPECT_FALSE(host.hasIcon());
}

TEST_F(TrayIconHostTest, OneIconPerHostUntilDeleted)
{
    const NotifyIconData first = record(NIF_MESSAGE | NIF_ICON | NIF_TIP, Qt::blue, "first");
    ASSERT_TRUE(host.notify(NIM_ADD, first));
    // Same window and uID as the first record; the refused add must also leave the first icon and
    // tip untouched.
    EXPECT_FALSE(host.notify(NIM_ADD, record(NIF_ICON | NIF_TIP, Qt::red, "second")));
    expectShows(first.hIcon, "first");

    NotifyIconData removal = first;
    // Deletion has to work from the size, window and uID alone, with no field flagged.
    removal.uFlags = 0;
    ASSERT_TRUE(host.notify(NIM_DELETE, removal));
    EXPECT_FALSE(host.hasIcon());
    EXPECT_FALSE(host.isInTray());
    EXPECT_FALSE(host.notify(NIM_DELETE, removal));
    // This record matched while the icon existed, so its refusal shows that deletion also ended
    // the match.
    EXPECT_FALSE(host.notify(NIM_MODIFY, first));
}
