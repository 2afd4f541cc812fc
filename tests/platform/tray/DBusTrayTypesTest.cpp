// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/DBusTrayTypes.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace nuv;

// A host reads each pixel as four bytes, alpha first, then red, green and blue.
TEST(SniImages, OnePictureForEachSizeInNetworkByteOrder)
{
    // The two pixels differ in every channel, so swapped bytes or a lost alpha would show in the
    // hex text below.
    QImage small(2, 1, QImage::Format_ARGB32);
    small.setPixel(0, 0, qRgba(0x1F, 0xA8, 0x3C, 0xFF));
    small.setPixel(1, 0, qRgba(0, 0, 0, 0));
    QIcon icon(QPixmap::fromImage(small));
    QImage large(4, 4, QImage::Format_ARGB32);
    large.fill(Qt::red);
    icon.addPixmap(QPixmap::fromImage(large));

    const SniImageList images = sniImages(icon);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images.at(0).width, 2);
    EXPECT_EQ(images.at(0).height, 1);
    // Two pixels of four bytes each: ff 1f a8 3c for the opaque green one, then four zeros for the
    // transparent one.
    EXPECT_EQ(images.at(0).pixels, QByteArray::fromHex("ff1fa83c00000000"));
    // 16 pixels of four bytes make 64.
    EXPECT_EQ(images.at(1).pixels.size(), 4 * 4 * 4);
    EXPECT_EQ(images.at(1).pixels.left(4), QByteArray::fromHex("ffff0000"));
    EXPECT_TRUE(sniImages(QIcon()).isEmpty());
}
