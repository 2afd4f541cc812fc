// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/POP3Main.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace nuv {

namespace pop3 {
class TPOP;
}

// The mailbox a benchmark reads: the same arguments as the client benchmark takes.
struct MailboxAccount
{
    QString server;
    QString user;
    QString password;
    QString caPath; // empty: the system's trust store
};

// The real main window on the real client, with a settings file of its own in a temporary
// directory. Error boxes are recorded instead of shown, so nothing modal stops the loop.
class WindowUnderTest
{
public:
    explicit WindowUnderTest(const MailboxAccount& account);
    ~WindowUnderTest();

    // Creates the window, which starts the first check at once, and returns when that check
    // has ended (the client disconnected and the window shows it). False after timeoutMs.
    // windowCreated runs once the constructor has returned, before the loop runs the check.
    bool runFirstCheck(int timeoutMs, const std::function<void()>& windowCreated = {});

    // The client fetches whole messages (RETR) even where the server offers TOP, as from a
    // server that offers no TOP. Set before runFirstCheck().
    void fetchWholeMessages(bool whole) { m_wholeMessages = whole; }

    TfrmPOP3& window() { return *m_window; }
    const QStringList& errorBoxes() const { return m_errorBoxes; }

private:
    QTemporaryDir m_dir;
    QString m_settingsPath;
    QString m_caPath;
    QStringList m_errorBoxes;
    bool m_wholeMessages = false;
    std::unique_ptr<TfrmPOP3> m_window;
};

// Reads SERVER USER PASSWORD [CA.pem] from the arguments that follow the program's own.
MailboxAccount accountFromArguments(const QStringList& arguments);

} // namespace nuv
