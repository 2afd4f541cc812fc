// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRadioButton>

namespace nuv {

// A radio button that is a tab stop exactly while it is checked, so Tab enters a group
// at its checked button. Qt itself corrects the tab stops of a group only when one of its
// buttons gains focus, not when a program step checks one.
class RadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit RadioButton(QWidget* parent = nullptr);

private:
    void applyTabStop(bool checked);
};

} // namespace nuv
