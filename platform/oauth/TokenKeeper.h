// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/oauth/BrowserSignIn.h"
#include "platform/pop3/AccessTokenSource.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <vector>

namespace nuv {

// The tokens of an account that signs in by browser: the refresh token, which the caller
// keeps sealed in the settings, and the access token, in memory only. Refreshed shortly
// before it expires and when a session asks for a fresh one; a refresh that the provider
// refuses ends the sign-in, which only a new sign-in in the browser brings back.
class TokenKeeper final : public QObject, public pop3::AccessTokenSource
{
    Q_OBJECT
public:
    explicit TokenKeeper(QObject* parent = nullptr);
    ~TokenKeeper() override;

    // The account the tokens are for, and the refresh token kept for it (empty: none). The
    // access token of another account is forgotten.
    void setAccount(const OAuthEndpoints& endpoints, const QString& server, const QString& user,
                    const QString& refreshToken);
    // The tokens of a sign-in for the account set.
    void signedIn(const OAuthTokens& tokens);
    void forget();

    // Whether a refresh token is kept for this server and user.
    bool signedInFor(const QString& server, const QString& user) const;
    QString refreshToken() const { return m_tokens.refreshToken; }

    void requestAccessToken(bool fresh, std::function<void(pop3::AccessTokenAnswer)> done) override;

Q_SIGNALS:
    // A new refresh token to keep, or none (empty) when the sign-in has ended.
    void refreshTokenChanged();
    // The provider refused the kept token: the user must sign in again. duringCheck: a
    // session asked for the token, and reports it.
    void signInEnded(bool duringCheck);

private:
    bool accessTokenValid() const;
    void noteExpiry();
    void refresh();
    void refreshed(const OAuthTokens& tokens);
    void refreshRefused(const TokenRefusal& refusal);
    void answerWaiting(const pop3::AccessTokenAnswer& answer);
    void scheduleRefresh();

    OAuthEndpoints m_endpoints;
    QString m_server;
    QString m_user;
    OAuthTokens m_tokens;
    QDateTime m_usableUntil; // the access token's expiry, less a margin
    QNetworkAccessManager m_network;
    QObject* m_refreshing = nullptr; // the flow of the refresh under way
    std::vector<std::function<void(pop3::AccessTokenAnswer)>> m_waiting;
    QTimer m_refreshTimer;
};

} // namespace nuv
