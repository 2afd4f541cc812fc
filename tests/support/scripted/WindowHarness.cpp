// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/InputBox.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/tray/LoadIcon.h"

#include <QFile>

namespace nuv::test {

// Sets up the main window on scripted services and hooks the message and input boxes, so that a
// test runs without dialogs. The client exists from construction on, so a test can script it
// through pop() before start() hands its ownership to the window; start() is therefore for one
// call per harness. The pointers kept to the client and the fakes own nothing.
WindowHarness::WindowHarness()
    : m_ownedPop(std::make_unique<ScriptedPop3>()), m_pop(m_ownedPop.get())
{
    // As the program's entry sets it before the window is made.
    setApplicationTitle(QStringLiteral("No Messages"));
    setErrorBoxRecorder(
        [this](const QString& title, const QString& text) { boxes << title + u'|' + text; });
    setInputBoxAnswerer([this](const QString& caption, const QString& prompt) {
        prompts << caption + u'|' + prompt;
        // A queued std::nullopt cancels too, so a queue of "a" and std::nullopt answers once, then
        // cancels.
        if (passwordAnswers.empty())
            return std::optional<QString>();
        const std::optional<QString> answer = passwordAnswers.front();
        passwordAnswers.pop_front();
        return answer;
    });
}

WindowHarness::~WindowHarness()
{
    // The window goes first, while the hooks and the lists they fill still exist. The hooks
    // capture this, so they must not outlast the harness.
    m_window.reset();
    setErrorBoxRecorder({});
    setInputBoxAnswerer({});
}

void WindowHarness::writeSettings(const QByteArray& text)
{
    QFile file(settingsPath());
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

QByteArray WindowHarness::readSettings() const
{
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TfrmPOP3& WindowHarness::start()
{
    WindowServices services = testServices(std::move(m_ownedPop));
    // The casts rely on the types testServices creates, and the pointers are taken before the
    // services are moved into the window.
    m_desktop = static_cast<RecordingNotifier*>(services.notifier.get());
    if (notifier) {
        services.notifier = std::move(notifier);
        // The assignment above destroyed the recorder, so desktop() must not be used in this case.
        m_desktop = nullptr;
    }
    m_network = static_cast<FakeNetworkState*>(services.network.get());
    services.wakeCheckDelay = wakeCheckDelay;
    m_window = std::make_unique<TfrmPOP3>(std::move(services), settingsPath());
    return *m_window;
}

TfrmPOP3& WindowHarness::startRecording(const QByteArray& settings)
{
    writeSettings(settings);
    // Set before the window exists, so calls made during its start-up post no events either.
    m_pop->autoRun = false;
    return start();
}

WindowServices testServices(std::unique_ptr<pop3::Ipopct> client)
{
    WindowServices services;
    services.client = std::move(client);
    services.notifier = std::make_unique<RecordingNotifier>();
    services.network = std::make_unique<FakeNetworkState>();
    services.keyStores = currentUserKeyStores();
    return services;
}

bool showsIcon(const QIcon& icon, const char* name)
{
    const QIcon expected = LoadIconA(QString::fromLatin1(name));
    // Compares pixels at two sizes, as QIcon has no equality operator. Without the null check, a
    // null icon would match an expected icon that failed to load.
    return !icon.isNull() && icon.pixmap(32, 32).toImage() == expected.pixmap(32, 32).toImage() &&
           icon.pixmap(16, 16).toImage() == expected.pixmap(16, 16).toImage();
}

} // namespace nuv::test
