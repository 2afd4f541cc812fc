#include "platform/dialogs/InputBox.h"

#include <QInputDialog>

namespace nuv {

namespace {
InputBoxAnswerer& answerer()
{
    static InputBoxAnswerer value;
    return value;
}
} // namespace

void setInputBoxAnswerer(InputBoxAnswerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

QString InputBox(const QString& caption, const QString& prompt)
{
    if (answerer())
        return answerer()(caption, prompt).value_or(QString());

    // No parent: the box is a top-level window of its own, like the message boxes.
    QInputDialog box;
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    box.setTextValue(QString());
    // Styles draw their own mask character (often a bullet); the prompt shows "*".
    box.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // A dialog without a parent is centred by Qt on the screen that holds the pointer.
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

} // namespace nuv
