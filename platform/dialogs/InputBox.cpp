// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/InputBox.h"

#include "platform/dialogs/DialogOwner.h"
#include "platform/dialogs/ScreenCentred.h"

#include <QInputDialog>

namespace nuv {

namespace {
// Gets one line of masked text from the user, or from a replaceable function held in a static that
// InputBox consults before it builds any dialog.
InputBoxAnswerer& answerer()
{
    static InputBoxAnswerer value;
    return value;
}
} // namespace

void setInputBoxAnswerer(InputBoxAnswerer newAnswerer)
{
    // An empty function tests false in InputBox, so setting one brings the dialog back.
    answerer() = std::move(newAnswerer);
}

QString InputBox(const QString& caption, const QString& prompt)
{
    if (answerer())
        return answerer()(caption, prompt).value_or(QString());

    ScreenCentred<QInputDialog> box(dialogOwner());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    box.setTextValue(QString());
    // Styles draw their own mask character (often a bullet); the prompt shows "*".
    box.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    blockOwnerWhileOpen(box);
    // Cancel and OK on an empty entry both give an empty string, so callers cannot tell them
    // apart.
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

} // namespace nuv
