// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/RadioButton.h"

namespace nuv {

RadioButton::RadioButton(QWidget* parent) : QRadioButton(parent)
{
    // toggled comes only with a change, so the starting state is applied here.
    applyTabStop(isChecked());
    connect(this, &QAbstractButton::toggled, this, &RadioButton::applyTabStop);
}

void RadioButton::applyTabStop(bool checked)
{
    // Only the Tab bit changes; an unchecked button keeps its click focus.
    const int policy = checked ? (focusPolicy() | Qt::TabFocus) : (focusPolicy() & ~Qt::TabFocus);
    setFocusPolicy(Qt::FocusPolicy(policy));
}

} // namespace nuv
