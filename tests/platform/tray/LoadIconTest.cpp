// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/LoadIcon.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace nuv;

TEST(LoadIconA, TakesBothSizesOfTheNamedResource)
{
    // Both sizes must come from the one name, without asking for each separately.
    const QIcon icon = LoadIconA("TESTICON");
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    // The centre and the corner have different colours, so a blank or evenly filled picture would
    // not pass.
    const QImage small = icon.pixmap(16, 16).toImage();
    EXPECT_EQ(small.pixelColor(8, 8), QColor(0x1F, 0xA8, 0x3C));
    EXPECT_EQ(small.pixelColor(0, 0), QColor(Qt::black));
}

TEST(LoadIconA, UnknownNameGivesANullIcon)
{
    EXPECT_TRUE(LoadIconA("NOSUCHICON").isNull());
}
