// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/window/WindowUnderTest.h"

#include "app/DesktopServices.h"

#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/pop3/TPOP.h"

#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QTimer>

namespace nuv {

// The path is built from m_dir, so m_dir must stay declared before m_settingsPath in the class:
// members are initialised in declaration order.
WindowUnderTest::WindowUnderTest(const MailboxAccount& account)
    : m_settingsPath(m_dir.filePath(QStringLiteral("pop3c.ini"))), m_caPath(account.caPath)
{
    // Frequency is in minutes: no timed check falls inside a run. No sound, so only the
    // check itself and the window's own display are measured.
    QFile ini(m_settingsPath);
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(m_settingsPath));
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ini.write(QStringLiteral("[POP3Client]\nFrequency=60\nServer=%1\nUser=%2\nPassword=%3\n"
                             "Sound=None\nAnimation=True\nFrom=True\nDate=True\n"
                             "Priority=True\n")
                  .arg(account.server, account.user, account.password)
                  .toUtf8());
    // Closing writes out what QFile still buffers, so the window later reads a complete settings
    // file.
    ini.close();
    setApplicationTitle(QStringLiteral("No Messages"));
    // The recorder captures this object, so it must not outlive it; the destructor takes it out
    // again.
    setErrorBoxRecorder([this](const QString& title, const QString& text) {
        m_errorBoxes << title + QStringLiteral(": ") + text;
    });
}

WindowUnderTest::~WindowUnderTest()
{
    // The window goes first, while the recorder and m_errorBoxes still exist, so an error box
    // raised during its destruction is still recorded.
    m_window.reset();
    setErrorBoxRecorder({});
}

bool WindowUnderTest::runFirstCheck(int timeoutMs, const std::function<void()>& windowCreated)
{
    auto client = std::make_unique<pop3::TPOP>();
    client->retrieveWholeMessagesForTesting(m_wholeMessages);
    if (!m_caPath.isEmpty())
        client->trustCertificatesForTesting(QSslCertificate::fromPath(m_caPath));
    // Ownership moves into the window's services below, so this plain pointer is kept for the
    // signal connection and the state test.
    pop3::TPOP* pop = client.get();
    QEventLoop loop;
    // Queued, so that it runs after the window's own handler of the same event.
    QObject::connect(
        pop, &pop3::Ipopct::OnStateChanged, &loop,
        [&](short state) {
            // A queued signal can arrive late, so the client's present state is tested as well as
            // the one delivered. Queuing also keeps this from running directly inside the window's
            // constructor, when m_window is not yet assigned.
            if (state == pop3::StateDisconnected && pop->State() == pop3::StateDisconnected &&
                m_window->POP3StatusBar->currentMessage() == QStringLiteral("Disconnected"))
                loop.quit();
        },
        Qt::QueuedConnection);
    // Exit code 1 marks the timeout, while quit() gives 0, which the return below turns into true.
    // The time starts before the window is created, so its construction counts towards the limit.
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    m_window = std::make_unique<TfrmPOP3>(desktopServices(std::move(client)), m_settingsPath);
    if (windowCreated)
        windowCreated();
    return loop.exec() == 0;
}

MailboxAccount accountFromArguments(const QStringList& arguments)
{
    // value() gives an empty string for a missing argument, so leaving out the CA file yields an
    // empty caPath.
    return {arguments.value(0), arguments.value(1), arguments.value(2), arguments.value(3)};
}

} // namespace nuv
