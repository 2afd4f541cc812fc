// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <ostream>

namespace nuv {

class TfrmPOP3;

// Without a tray the program shows nothing at all. When the window's tray icon is in no tray
// a while after start, this says so once, on the error stream and in a desktop notification,
// with the way to open the window; the icon goes on waiting for a tray meanwhile.
class NoTrayNotice : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDelay = std::chrono::seconds(10);

    NoTrayNotice(TfrmPOP3& window, std::ostream& errors,
                 std::chrono::milliseconds delay = defaultDelay);

private:
    void look();

    TfrmPOP3& m_window;
    std::ostream& m_errors;
    QTimer m_timer;
};

} // namespace nuv
