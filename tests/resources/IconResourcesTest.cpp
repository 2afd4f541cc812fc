// SPDX-License-Identifier: GPL-3.0-or-later
#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Loads the built-in icons by name and size and checks their pixels. One parameterised test runs
// for each name and size listed at its instantiation, checking dimensions, transparency and
// colours; a separate test compares two of the icons with each other. Both go through the same
// loader, so they see pixels in one format.
struct IconImage
{
    const char* name;
    int size;
};

void PrintTo(const IconImage& icon, std::ostream* os)
{
    *os << icon.name << " at " << icon.size << " px";
}

// Builds the resource name from both parts: "ICON1" and 32 give ":/icons/ICON1-32.xpm".
QString resourcePath(const char* name, int size)
{
    return QStringLiteral(":/icons/%1-%2.xpm").arg(QLatin1String(name)).arg(size);
}

// Converting to ARGB32 makes alpha and colour directly comparable with QRgb values. A failed load
// stays a null image, which callers must check for.
QImage loadIcon(const char* name, int size)
{
    return QImage(resourcePath(name, size)).convertToFormat(QImage::Format_ARGB32);
}

// The 16 colours the icons are drawn in.
const QSet<QRgb> classicPalette = {
    qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
    qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
    qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
    qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF),
};

class IconResourceTest : public testing::TestWithParam<IconImage>
{
};

TEST_P(IconResourceTest, LoadsAtItsSizeWithAMaskInSixteenColours)
{
    const auto [name, size] = GetParam();
    const QImage image = loadIcon(name, size);
    ASSERT_FALSE(image.isNull()) << qPrintable(resourcePath(name, size)) << " is not built in";
    EXPECT_EQ(image.size(), QSize(size, size));

    int transparent = 0;
    QSet<QRgb> opaqueColours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                ++transparent;
            } else {
                // A set, so a stray colour is reported once, not once for each pixel that has it.
                opaqueColours.insert(pixel);
            }
        }
    }
    // Some pixels must be transparent, but not all of them: an icon without a mask fails here, a
    // blank one on the next line.
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, size * size);
    for (const QRgb colour : opaqueColours) {
        // The palette entries made by qRgb are fully opaque, so a half-transparent pixel fails
        // here even if its colour is in the palette.
        EXPECT_TRUE(classicPalette.contains(colour))
            << qPrintable(QColor(colour).name()) << " is not one of the 16 colours";
    }
}

INSTANTIATE_TEST_SUITE_P(AllIcons, IconResourceTest,
                         testing::Values(IconImage{"ICON1", 32}, IconImage{"ICON1", 16},
                                         IconImage{"ICON2", 32}, IconImage{"ICON2", 16},
                                         IconImage{"ICON3", 32}, IconImage{"ICON3", 16},
                                         IconImage{"ICON4", 32}, IconImage{"ICON4", 16},
                                         IconImage{"MAINICON", 32}, IconImage{"MAINICON", 16}),
                         [](const testing::TestParamInfo<IconImage>& info) {
                             // Joins name and size with an underscore, as in "ICON1_32", because
                             // test names must be unique and may not contain spaces or hyphens.
                             return std::string(info.param.name) + "_" +
                                    std::to_string(info.param.size);
                         });

TEST(IconResources, MainIconIsTheIdlePicture)
{
    for (const int size : {32, 16}) {
        const QImage main = loadIcon("MAINICON", size);
        // Two null images compare equal, so without this check two missing icons would pass.
        ASSERT_FALSE(main.isNull());
        EXPECT_EQ(main, loadIcon("ICON1", size)) << "at " << size << " px";
    }
}

} // namespace
