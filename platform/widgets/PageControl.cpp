// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PageControl.h"

#include <QTabBar>
#include <algorithm>

namespace nuv {

namespace {

class PageTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // QTabBar shrinks its tabs from their hints towards these when the hints do not fit.
    QSize minimumTabSizeHint(int index) const override
    {
        QSize least = QTabBar::minimumTabSizeHint(index);
        // The style's margins around a caption: the least room it gives any tab beyond its
        // caption, which is a tab that no minimum width has widened.
        int margins = least.width();
        for (int i = 0; i < count(); ++i)
            margins = std::min(margins, QTabBar::tabSizeHint(i).width() - captionWidth(i));
        least.setWidth(std::min(least.width(), captionWidth(index) + margins));
        return least;
    }

private:
    int captionWidth(int index) const
    {
        return fontMetrics().size(Qt::TextShowMnemonic, tabText(index)).width();
    }
};

} // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    // Set up as QTabWidget sets up its own tab bar, so that the strip looks the same.
    auto* bar = new PageTabBar(this);
    bar->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
    bar->setDrawBase(false);
    setTabBar(bar);
}

} // namespace nuv
