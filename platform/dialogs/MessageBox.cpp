#include "platform/dialogs/MessageBox.h"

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
    if (recorder()) {
        recorder()(title, text);
        return;
    }
    // No parent: like the original boxes, each is a top-level window of its own.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // Modal to no window: exec() still waits in a nested loop, but the tray icon, its menu
    // and the main window take clicks while the box is open.
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

} // namespace nuv
