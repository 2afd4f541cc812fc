// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/oauth/OAuthEndpoints.h"
#include "platform/oauth/TokenReply.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>

class QOAuth2AuthorizationCodeFlow;

namespace nuv {

class RedirectListener;

// The tokens a sign-in or a refresh gives.
struct OAuthTokens
{
    QString accessToken;
    QString refreshToken;
    QDateTime expiry; // invalid when the provider gave none
};

// One sign-in in the user's browser: the authorization-code flow with PKCE (S256), the
// browser opened through the desktop's URL handler, the redirect taken on 127.0.0.1 at a free
// port, and only with this sign-in's state.
class BrowserSignIn final : public QObject
{
    Q_OBJECT
public:
    BrowserSignIn(OAuthEndpoints endpoints, QString user, QObject* parent = nullptr);
    ~BrowserSignIn() override;

    // Listens and opens the browser; false, with problem(), when it cannot.
    bool start();
    QString problem() const { return m_problem; }
    // Ends the sign-in; nothing is reported after it.
    void cancel();

Q_SIGNALS:
    void signedIn(const nuv::OAuthTokens& tokens);
    void failed(const nuv::TokenRefusal& refusal);
    // A redirect came with a state that is not this sign-in's, and was ignored.
    void foreignAnswer();

private:
    void tokensGranted();

    OAuthEndpoints m_endpoints;
    QString m_user;
    QByteArray m_verifier;
    QString m_problem;
    QNetworkAccessManager m_network;
    RedirectListener* m_listener = nullptr;
    QOAuth2AuthorizationCodeFlow* m_flow = nullptr;
    bool m_done = false;
};

} // namespace nuv
