// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PageControl.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const char* const captions[] = {"&Headers", "&Notify", "&Applications", "&Server Info", "&About"};

template <typename Control> std::unique_ptr<QTabWidget> fivePages(int width)
{
    auto control = std::make_unique<Control>();
    for (const char* caption : captions)
        control->addTab(new QWidget, QString::fromLatin1(caption));
    control->resize(width, 240);
    control->show();
    return control;
}

} // namespace

// Where the style's tabs fit, the page control looks exactly like Qt's own.
TEST(PageControl, DrawsAsQtsOwnWhereTheTabsFit)
{
    auto own = fivePages<QTabWidget>(389);
    auto ours = fivePages<nuv::PageControl>(389);
    EXPECT_EQ(ours->grab().toImage(), own->grab().toImage());
}
