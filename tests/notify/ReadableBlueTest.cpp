// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/ReadableBlue.h"

#include <gtest/gtest.h>

using nuv::contrastRatio;
using nuv::readableBlue;

TEST(ReadableBlue, ContrastFollowsTheGuidelinesFormula)
{
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::white), 1.0);
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 255), Qt::white), 8.59, 0.01);
}

// Pure blue on light pages; elsewhere the blue nearest to it that reads at 4.5:1, lighter on
// a dark page and darker on a middling one.
TEST(ReadableBlue, IsPureBlueWhereItReadsElseTheNearestBlueThatDoes)
{
    const struct
    {
        QColor page;
        QColor blue;
    } rows[] = {
        {Qt::white, QColor(0, 0, 255)},
        {QColor(0xef, 0xef, 0xef), QColor(0, 0, 255)},
        {QColor(0x30, 0x30, 0x30), QColor(0x8b, 0x8b, 0xff)},
        {QColor(0x80, 0x80, 0x80), QColor(0, 0, 0x63)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page.name().toStdString());
        const QColor blue = readableBlue(row.page);
        EXPECT_EQ(blue.name(), row.blue.name());
        EXPECT_GE(contrastRatio(blue, row.page), 4.5);
    }
}
