// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/oauth/BrowserSignIn.h"

#include "platform/oauth/Pkce.h"

#include <QDesktopServices>
#include <QOAuth2AuthorizationCodeFlow>
#include <QUrlQuery>

namespace nuv {

namespace {

// Bytes of randomness: the verifier's 32 give RFC 7636's 43 characters.
constexpr int stateBytes = 24;
constexpr int verifierBytes = 32;
// A token endpoint that never answers would leave the sign-in waiting.
constexpr int tokenRequestTimeoutMs = 30000;

} // namespace

BrowserSignIn::BrowserSignIn(OAuthEndpoints endpoints, QString user, QObject* parent)
    : QObject(parent), m_endpoints(std::move(endpoints)), m_user(std::move(user))
{
    m_network.setTransferTimeout(tokenRequestTimeoutMs);
}

BrowserSignIn::~BrowserSignIn()
{
    m_verifier.fill('\0');
}

bool BrowserSignIn::start()
{
    // On the loopback address only: Qt's listener takes every address unless told.
    m_listener = new RedirectListener(QHostAddress(QHostAddress::LocalHost), 0, this);
    if (!m_listener->isListening()) {
        m_problem = QStringLiteral("No port on 127.0.0.1 could be opened for the browser's "
                                   "answer");
        return false;
    }
    m_listener->setCallbackText(QStringLiteral(
        "Nuv has the answer of the sign-in. You can close this page and go back to Nuv."));

    m_flow = new QOAuth2AuthorizationCodeFlow(&m_network, this);
    m_flow->setClientIdentifier(m_endpoints.clientId);
    m_flow->setClientIdentifierSharedKey(m_endpoints.clientSecret);
    m_flow->setAuthorizationUrl(m_endpoints.authorizeUrl);
    m_flow->setAccessTokenUrl(m_endpoints.tokenUrl);
    m_flow->setScope(m_endpoints.scope);
    m_flow->setState(QString::fromLatin1(randomUrlSafeText(stateBytes)));
    m_flow->setReplyHandler(m_listener);
    m_verifier = randomUrlSafeText(verifierBytes);
    // Qt 6.4 has no PKCE of its own: the challenge goes with the authorization request and
    // the verifier with the code's exchange.
    m_flow->setModifyParametersFunction(
        [this](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), pkceChallenge(m_verifier));
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
                if (!m_user.isEmpty())
                    parameters->insert(QStringLiteral("login_hint"), m_user);
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert(QStringLiteral("code_verifier"), m_verifier);
            }
        });

    connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
        if (!QDesktopServices::openUrl(url)) {
            m_done = true;
            Q_EMIT failed({pop3::ErrorCause::ProviderUnreachable,
                           {QStringLiteral("No browser could be opened")}});
        }
    });
    connect(m_listener, &QAbstractOAuthReplyHandler::callbackReceived, this,
            [this](const QVariantMap& values) {
                const QString state = values.value(QStringLiteral("state")).toString();
                // A browser also asks the listener for other things (an icon): only an answer
                // with a state counts, and only this sign-in's state is taken.
                if (m_done || state.isEmpty())
                    return;
                if (QUrl::fromPercentEncoding(state.toLatin1()) != m_flow->state()) {
                    Q_EMIT foreignAnswer();
                    return;
                }
                if (values.contains(QStringLiteral("error"))) {
                    m_done = true;
                    Q_EMIT failed({pop3::ErrorCause::SignInNeeded,
                                   {values.value(QStringLiteral("error")).toString()}});
                }
            });
    connect(m_listener, &RedirectListener::refused, this, [this](const TokenRefusal& refusal) {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT failed(refusal);
    });
    connect(m_flow, &QAbstractOAuth::granted, this, &BrowserSignIn::tokensGranted);
    m_flow->grant();
    return true;
}

void BrowserSignIn::tokensGranted()
{
    if (m_done)
        return;
    m_done = true;
    m_listener->close();
    m_verifier.fill('\0');
    Q_EMIT signedIn({m_flow->token(), m_flow->refreshToken(), m_flow->expirationAt()});
}

void BrowserSignIn::cancel()
{
    m_done = true;
    if (m_listener)
        m_listener->close();
}

} // namespace nuv
