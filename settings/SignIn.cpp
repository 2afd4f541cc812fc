// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/CheckAtOnce.h"
#include "platform/core/Guard.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/ini/IniFile.h"
#include "platform/oauth/BrowserSignIn.h"
#include "platform/oauth/TokenKeeper.h"
#include "platform/pop3/ServerName.h"
#include "settings/SettingsQueue.h"
#include "settings/SignInText.h"

namespace nuv {

namespace {

const QString section = QStringLiteral("POP3Client");
const QString browserValue = QStringLiteral("Browser");
const QString passwordValue = QStringLiteral("Password");

// The OAuthRefresh value: the token sealed as the password is, or empty for none.
QString storedRefreshToken(PasswordSealer& passwords, const QString& refreshToken)
{
    return refreshToken.isEmpty() ? QString() : passwords.seal(refreshToken);
}

QString serverHost(const QString& serverName)
{
    const auto server = pop3::parseServerName(serverName);
    return server ? server->host : serverName;
}

} // namespace

// The SignIn key: "Browser", or anything else for today's password.
void TfrmPOP3::readSignIn(const QString& value)
{
    m_signInStored = !value.isEmpty();
    chkBrowserSignIn->setChecked(value == browserValue);
}

// The sign-in's keys, and the refresh token sealed as the password is: kept whatever Save
// Password says, since it is no password the user knows.
void TfrmPOP3::readOAuthKeys()
{
    const auto read = [this](const char* key) {
        return IniFile->ReadString(section, QString::fromLatin1(key), QString());
    };
    m_oauthKeys = {read("OAuthClient"), read("OAuthAuthorize"), read("OAuthTokenUrl"),
                   read("OAuthScope")};
    const QString stored = read("OAuthRefresh");
    m_signInStored = m_signInStored || !stored.isEmpty();
    QString refreshToken;
    if (!stored.isEmpty())
        refreshToken =
            isSealedText(stored) ? m_passwords.unseal(stored).value_or(QString()) : stored;
    m_tokens->setAccount(endpointsFor(serverHost(edtServerName->text()), m_oauthKeys),
                         edtServerName->text(), edtUser->text(), refreshToken);
    showSignInState();
}

void TfrmPOP3::writeSignIn()
{
    const bool browser = chkBrowserSignIn->isChecked();
    if (!browser && !m_signInStored)
        return;
    IniFile->WriteString(section, QStringLiteral("SignIn"), browser ? browserValue : passwordValue);
    // A token of another server or user, or of an account that went back to its password,
    // is no longer kept.
    const QString refreshToken = browser && hasSignIn() ? m_tokens->refreshToken() : QString();
    if (refreshToken.isEmpty())
        m_tokens->forget();
    IniFile->WriteString(section, QStringLiteral("OAuthRefresh"),
                         storedRefreshToken(m_passwords, refreshToken));
}

void TfrmPOP3::keepRefreshToken()
{
    m_settings->inTurn([this] {
        nuv::IniFile file(m_settingsPath);
        file.WriteString(section, QStringLiteral("OAuthRefresh"),
                         storedRefreshToken(m_passwords, m_tokens->refreshToken()));
        m_signInStored = true;
    });
    showSignInState();
}

bool TfrmPOP3::hasSignIn() const
{
    return m_tokens->signedInFor(edtServerName->text(), edtUser->text());
}

bool TfrmPOP3::signInReady(QObject* Sender)
{
    if (m_signIn) {
        m_checkAtOnce->take();
        POP3StatusBar->showMessage(QStringLiteral("Waiting for the sign-in in the browser"));
        return false;
    }
    if (hasSignIn())
        return true;
    m_checkAtOnce->take();
    const bool serverSet = !edtServerName->text().isEmpty() && !edtUser->text().isEmpty();
    // Only the user's own asking opens the browser: never a timed check, never start-up.
    if (serverSet && Sender != Timer1 && Sender != this) {
        startBrowserSignIn(Sender);
        return false;
    }
    showBoxesOfCheck(Sender != Timer1, [serverSet] {
        showErrorBox(QStringLiteral("Error"), signInNeededText(serverSet));
    });
    forceDisabledState(Sender);
    if (!serverSet)
        showOnPage(tabServerInfo);
    return false;
}

void TfrmPOP3::signInAfterUpdate(QObject* Sender)
{
    if (m_disabledCause.forcedInRead() || edtServerName->text().isEmpty() ||
        edtUser->text().isEmpty())
        return;
    if (!hasSignIn()) {
        if (!m_signIn)
            startBrowserSignIn(Sender);
        return;
    }
    if (m_disabledCause.isForcedByMissingSettings()) {
        popTaskDisableClick(Sender);
        return;
    }
    if (edtServerName->text() != POP1->RemoteHost() || edtUser->text() != POP1->UserId() ||
        !POP1->TokenSource())
        checkAtOnce(Sender);
}

void TfrmPOP3::startBrowserSignIn(QObject*)
{
    const QString server = edtServerName->text();
    const QString user = edtUser->text();
    const OAuthEndpoints endpoints = endpointsFor(serverHost(server), m_oauthKeys);
    if (const QString problem = endpointsProblem(endpoints, serverHost(server));
        !problem.isEmpty()) {
        showErrorBox(QStringLiteral("Error"), signInErrorText(problem));
        return;
    }
    m_tokens->setAccount(endpoints, server, user, QString());
    m_signIn = std::make_unique<BrowserSignIn>(endpoints, user);
    connect(m_signIn.get(), &BrowserSignIn::signedIn, this, [this](const OAuthTokens& tokens) {
        m_tokens->signedIn(tokens);
        endBrowserSignIn(QStringLiteral("Signed in"));
        // Settings that lacked only the sign-in end the disabled state they forced.
        if (m_disabledCause.isForcedByMissingSettings())
            popTaskDisableClick(this);
        else
            checkAtOnce(this);
    });
    connect(m_signIn.get(), &BrowserSignIn::failed, this, [this](const TokenRefusal& refusal) {
        endBrowserSignIn(QStringLiteral("Not signed in"));
        showErrorBox(QStringLiteral("Error"), signInErrorText(refusal.cause, refusal.reasons));
    });
    connect(m_signIn.get(), &BrowserSignIn::foreignAnswer, this, [this] {
        POP3StatusBar->showMessage(QStringLiteral("The browser's answer was not this sign-in's; "
                                                  "still waiting"));
    });
    if (!m_signIn->start()) {
        const QString problem = m_signIn->problem();
        m_signIn.reset();
        showErrorBox(QStringLiteral("Error"), signInErrorText(problem));
        return;
    }
    // A browser that could not be opened has ended the sign-in already.
    if (!m_signIn)
        return;
    POP3StatusBar->showMessage(QStringLiteral("Waiting for the sign-in in the browser"));
    showSignInState();
    showOnPage(tabServerInfo);
}

// From the sign-in's own signal: it goes once that signal has returned.
void TfrmPOP3::endBrowserSignIn(const QString& status)
{
    if (!m_signIn)
        return;
    m_signIn->cancel();
    m_signIn.release()->deleteLater();
    POP3StatusBar->showMessage(status);
    showSignInState();
}

void TfrmPOP3::btnCancelSignInClick(QObject*)
{
    endBrowserSignIn(QStringLiteral("Sign-in cancelled"));
}

void TfrmPOP3::chkBrowserSignInClick(QObject*)
{
    showSignInState();
}

// The provider refused the kept token: it is gone from the file, and no check can log in
// until the user signs in again, so none is timed. A check that asked has its own report.
void TfrmPOP3::signInEnded(bool duringCheck)
{
    forceDisabledState(this);
    if (!duringCheck)
        showBoxesOfCheck(false, [] {
            showErrorBox(QStringLiteral("Error"),
                         signInErrorText(pop3::ErrorCause::SignInNeeded, {}));
        });
}

void TfrmPOP3::showSignInState()
{
    const bool browser = chkBrowserSignIn->isChecked();
    // The password is not used by a browser sign-in.
    edtPassword->setEnabled(!browser);
    chkSavePassword->setEnabled(!browser);
    btnCancelSignIn->setVisible(bool(m_signIn));
    if (!browser)
        lblSignIn->clear();
    else if (m_signIn)
        lblSignIn->setText(QStringLiteral("Waiting for the browser..."));
    else
        lblSignIn->setText(hasSignIn() ? QStringLiteral("Signed in")
                                       : QStringLiteral("Not signed in"));
}

void TfrmPOP3::connectSignIn()
{
    connect(m_tokens.get(), &TokenKeeper::refreshTokenChanged, this,
            [this] { guarded([this] { keepRefreshToken(); }); });
    connect(m_tokens.get(), &TokenKeeper::signInEnded, this,
            [this](bool duringCheck) { guarded([&] { signInEnded(duringCheck); }); });
    connect(chkBrowserSignIn, &QCheckBox::toggled, this,
            [this] { guarded([this] { chkBrowserSignInClick(chkBrowserSignIn); }); });
    connect(btnCancelSignIn, &QPushButton::clicked, this,
            [this] { guarded([this] { btnCancelSignInClick(btnCancelSignIn); }); });
}

} // namespace nuv
