// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeNetworkState.h"
#include "QtPrinters.h"
#include "RecordingNotifier.h"
#include "ScriptedPop3.h"
#include "app/POP3Main.h"

#include <QIcon>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace nuv::test {

// A main window on a scripted client, a settings file of its own, a desktop that records
// its notifications and a network the test takes down and brings back. Message boxes are
// recorded as "title|text" and the password prompt takes the queued answers (Cancel when
// none is left), so nothing modal is ever shown.
class WindowHarness
{
public:
    WindowHarness();
    ~WindowHarness();

    // The settings file's text, written before start().
    void writeSettings(const QByteArray& text);
    QByteArray readSettings() const;
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("pop3c.ini")); }
    QString dirPath() const { return m_dir.path(); }

    // Creates the window, which runs its start-up.
    TfrmPOP3& start();
    // Writes the settings, then creates the window on a client that only records the calls
    // it gets, so that the test drives the session's events itself.
    TfrmPOP3& startRecording(const QByteArray& settings);
    TfrmPOP3& window() { return *m_window; }
    void destroy() { m_window.reset(); }

    ScriptedPop3& pop() { return *m_pop; }
    // What the window told the desktop, unless notifier was set.
    RecordingNotifier& desktop() { return *m_desktop; }
    FakeNetworkState& network() { return *m_network; }
    // In place of the recording desktop, when set before start().
    std::unique_ptr<DesktopNotifier> notifier;
    std::chrono::milliseconds wakeCheckDelay = std::chrono::seconds(5);
    QStringList boxes;
    QStringList prompts;
    std::deque<std::optional<QString>> passwordAnswers;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPop3> m_ownedPop;
    ScriptedPop3* m_pop;
    RecordingNotifier* m_desktop = nullptr;
    FakeNetworkState* m_network = nullptr;
    std::unique_ptr<TfrmPOP3> m_window;
};

// Services for a window on client: a recording desktop, a network that stays up, the user's
// real key stores.
WindowServices testServices(std::unique_ptr<pop3::Ipopct> client);

// Whether an icon shows the picture of the named icon resource.
bool showsIcon(const QIcon& icon, const char* name);

} // namespace nuv::test
