// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTabWidget>

namespace nuv {

// A page control whose tabs keep every caption whole. Some styles (Adwaita) give each tab a
// minimum width that, for five tabs, is more than the page control has, and their last tab
// would be cut off behind scroll buttons; here a tab may give up the style's extra room, down
// to what its caption and the style's own margins need.
class PageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit PageControl(QWidget* parent = nullptr);
};

} // namespace nuv
