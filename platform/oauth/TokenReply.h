// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Pop3Errors.h"

#include <QOAuthHttpServerReplyHandler>
#include <QOAuthOobReplyHandler>
#include <QStringList>
#include <optional>

class QNetworkReply;

namespace nuv {

// Why the token endpoint gave no tokens, and the provider's own words.
struct TokenRefusal
{
    pop3::ErrorCause cause = pop3::ErrorCause::ProviderUnreachable;
    QStringList reasons;
};

// The refusal a finished token request carries, or none when it carries tokens. Qt's own
// reply handlers only warn of a refusal and drop its reason, so ours read it first.
std::optional<TokenRefusal> tokenRefusal(QNetworkReply& reply);

// The loopback listener a browser sign-in's redirect comes back to; a refused token request
// is reported, not dropped.
class RedirectListener final : public QOAuthHttpServerReplyHandler
{
    Q_OBJECT
public:
    using QOAuthHttpServerReplyHandler::QOAuthHttpServerReplyHandler;
    void networkReplyFinished(QNetworkReply* reply) override;

Q_SIGNALS:
    void refused(const nuv::TokenRefusal& refusal);
};

// The reply handler of a refresh, which needs no listener.
class RefreshReplies final : public QOAuthOobReplyHandler
{
    Q_OBJECT
public:
    using QOAuthOobReplyHandler::QOAuthOobReplyHandler;
    void networkReplyFinished(QNetworkReply* reply) override;

Q_SIGNALS:
    void refused(const nuv::TokenRefusal& refusal);
};

} // namespace nuv
