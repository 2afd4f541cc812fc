// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/oauth/TokenReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace nuv {

namespace {

// More of an error answer than this is not the provider's reason.
constexpr qint64 maxErrorBody = qint64{64} * 1024;

pop3::ErrorCause causeOf(const QString& error)
{
    // RFC 6749 5.2: a grant the provider no longer honours, or a client it does not know.
    if (error == QLatin1String("invalid_grant"))
        return pop3::ErrorCause::SignInNeeded;
    if (error == QLatin1String("invalid_client") || error == QLatin1String("unauthorized_client"))
        return pop3::ErrorCause::ClientRefused;
    // Also the answer for an empty or unfamiliar error, so that only a clear refusal ends a
    // sign-in.
    return pop3::ErrorCause::ProviderUnreachable;
}

} // namespace

std::optional<TokenRefusal> tokenRefusal(QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Peeked, not read, so that Qt's handler still finds the whole body afterwards. A body that is
    // not JSON, or is cut at the limit, gives an empty object.
    const QJsonObject body = QJsonDocument::fromJson(reply.peek(maxErrorBody)).object();
    const QString error = body.value(QLatin1String("error")).toString();
    // All three must hold: an HTTP 200 answer without an access token is a refusal too.
    if (reply.error() == QNetworkReply::NoError && error.isEmpty() &&
        body.contains(QLatin1String("access_token")))
        return std::nullopt;
    TokenRefusal refusal{causeOf(error), {}};
    if (!error.isEmpty()) {
        QString reason = error;
        // With a description the reason reads like "invalid_grant: Token expired". Line breaks and
        // runs of spaces are folded, and the text is cut at 300 characters to fit a message.
        if (const QString text = body.value(QLatin1String("error_description")).toString();
            !text.isEmpty())
            reason += QStringLiteral(": ") + text.simplified().left(300);
        refusal.reasons << reason;
    } else if (status > 0) {
        refusal.reasons << QStringLiteral("The provider answered HTTP %1").arg(status);
    } else {
        // Status 0 means that no HTTP answer came, so the network error is the only reason there
        // is.
        refusal.reasons << reply.errorString();
    }
    return refusal;
}

// Exactly one path is taken: refused() for a refusal, or Qt's handler, which reads the tokens and
// passes them to the flow.
void RedirectListener::networkReplyFinished(QNetworkReply* reply)
{
    if (const auto refusal = tokenRefusal(*reply)) {
        Q_EMIT refused(*refusal);
        return;
    }
    QOAuthHttpServerReplyHandler::networkReplyFinished(reply);
}

void RefreshReplies::networkReplyFinished(QNetworkReply* reply)
{
    if (const auto refusal = tokenRefusal(*reply)) {
        Q_EMIT refused(*refusal);
        return;
    }
    QOAuthOobReplyHandler::networkReplyFinished(reply);
}

} // namespace nuv
