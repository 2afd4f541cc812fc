#include "platform/dialogs/MessageBox.h"

#include "platform/dialogs/BoxText.h"

#include <QMessageBox>

namespace nuv {

namespace {
ErrorBoxRecorder& recorder()
{
    static ErrorBoxRecorder value;
    return value;
}
} // namespace

void setErrorBoxRecorder(ErrorBoxRecorder newRecorder)
{
    recorder() = std::move(newRecorder);
}

void showErrorBox(const QString& title, const QString& text)
{
    // Bounded here rather than where texts are made, so that no caller can open a box
    // larger than the screen; the recorder sees what the box would show.
    const QString shown = boundedBoxText(text);
    if (recorder()) {
        recorder()(title, shown);
        return;
    }
    // No parent: like the original boxes, each is a top-level window of its own.
    QMessageBox box(QMessageBox::Critical, title, shown, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // Modal to no window: exec() still waits in a nested loop, but the tray icon, its menu
    // and the main window take clicks while the box is open.
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

} // namespace nuv
