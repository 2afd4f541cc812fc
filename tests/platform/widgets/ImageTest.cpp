// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Image.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Drives an image widget with synthetic mouse events and pictures, then checks what it reports,
// how large it is and what it paints. Each row of the press table becomes a press and a release
// sent straight to the widget; a lambda on its mouse-down signal records the arguments, and record
// i is compared with row i. The other tests set a picture and read back the size, or pixels from a
// grab of the parent.
struct Press
{
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint at;
};

const Press presses[] = {
    {Qt::LeftButton, Qt::ShiftModifier, {3, 4}},
    {Qt::LeftButton, Qt::NoModifier, {0, 0}},
    {Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, {31, 31}},
    {Qt::MiddleButton, Qt::AltModifier, {16, 9}},
};

TEST(Image, MouseDownReportsButtonModifiersAndPoint)
{
    nuv::Image image;
    image.resize(32, 32);
    std::vector<std::tuple<Qt::MouseButton, Qt::KeyboardModifiers, int, int>> seen;
    QObject::connect(&image, &nuv::Image::MouseDown,
                     [&seen](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                         seen.emplace_back(button, shift, x, y);
                     });
    for (const Press& press : presses) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(press.at), image.mapToGlobal(press.at),
                         press.button, press.button, press.modifiers);
        QApplication::sendEvent(&image, &down);
        // The release names its button but passes NoButton as the state, since nothing is held any
        // more.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(press.at), image.mapToGlobal(press.at),
                       press.button, Qt::NoButton, press.modifiers);
        QApplication::sendEvent(&image, &up);
    }
    // Four presses must give four records, so a release adds none. Stopping here on a mismatch
    // also keeps the loop below from indexing past the table.
    ASSERT_EQ(seen.size(), std::size(presses));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(std::get<0>(seen[i]), presses[i].button) << i;
        EXPECT_EQ(std::get<1>(seen[i]), presses[i].modifiers) << i;
        EXPECT_EQ(QPoint(std::get<2>(seen[i]), std::get<3>(seen[i])), presses[i].at) << i;
    }
}

TEST(Image, AutoSizeTakesThePicturesSizeOtherwiseTheSizeStays)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    for (const bool autoSize : {true, false}) {
        nuv::Image image;
        image.resize(40, 38);
        image.setAutoSize(autoSize);
        image.setPicture(picture);
        EXPECT_EQ(image.size(), autoSize ? QSize(32, 32) : QSize(40, 38)) << autoSize;
        EXPECT_EQ(image.Picture().toImage(), picture.toImage());
    }
}

// Transparent parts of the picture show the parent's background.
TEST(Image, DrawsOnlyItsPictureOverTheParent)
{
    QWidget parent;
    parent.resize(50, 50);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::green);
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    auto* image = new nuv::Image(&parent);
    image->setGeometry(10, 10, 32, 32);
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QImage half = picture.toImage();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            half.setPixelColor(x, y, Qt::blue);
    image->setPicture(QPixmap::fromImage(half));

    const QImage shot = parent.grab().toImage();
    // The image starts at (10, 10), so this is its pixel (2, 10), in the blue half; the next one
    // is (26, 10), in the transparent half.
    EXPECT_EQ(shot.pixelColor(12, 20), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(36, 20), QColor(Qt::green));
}

} // namespace
