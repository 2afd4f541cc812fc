#include "platform/dialogs/InputBox.h"

#include <QCursor>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>

namespace nuv {

namespace {
InputBoxAnswerer& answerer()
{
    static InputBoxAnswerer value;
    return value;
}

// Centred once its size is final, that is when it is shown: Qt's own placement runs
// before the box has grown to its contents.
class CentredInputDialog : public QInputDialog
{
protected:
    void showEvent(QShowEvent* event) override
    {
        QInputDialog::showEvent(event);
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            move(screen->availableGeometry().center() - rect().center());
    }
};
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
    CentredInputDialog box;
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    box.setTextValue(QString());
    // Styles draw their own mask character (often a bullet); the prompt shows "*".
    box.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // Modal to no window: the tray icon and the timers stay live while the prompt is open.
    box.setWindowModality(Qt::WindowModal);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

} // namespace nuv
