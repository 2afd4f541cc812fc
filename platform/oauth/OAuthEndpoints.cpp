// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/oauth/OAuthEndpoints.h"

#include <QHostAddress>

// The client ids (and Google's secret for installed programs) a packager builds in.
#ifndef NUV_OAUTH_MICROSOFT_CLIENT_ID
#define NUV_OAUTH_MICROSOFT_CLIENT_ID ""
#endif
#ifndef NUV_OAUTH_GOOGLE_CLIENT_ID
#define NUV_OAUTH_GOOGLE_CLIENT_ID ""
#endif
#ifndef NUV_OAUTH_GOOGLE_CLIENT_SECRET
#define NUV_OAUTH_GOOGLE_CLIENT_SECRET ""
#endif

namespace nuv {

namespace {

// One row of the table below. Plain C strings let the table be constexpr; knownProvider() turns
// the matching row into QString and QUrl values.
struct KnownProvider
{
    const char* host;
    const char* authorize;
    const char* token;
    const char* scope;
    const char* clientId;
    const char* clientSecret;
};

// Searched by the mail server's host name, not by that of the sign-in page. A new row must keep
// the field order of KnownProvider, since its values are given by position.
constexpr KnownProvider knownProviders[] = {
    {"outlook.office365.com", "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
     "https://login.microsoftonline.com/common/oauth2/v2.0/token",
     "https://outlook.office.com/POP.AccessAsUser.All offline_access",
     NUV_OAUTH_MICROSOFT_CLIENT_ID, ""},
    {"pop.gmail.com", "https://accounts.google.com/o/oauth2/v2/auth",
     "https://oauth2.googleapis.com/token", "https://mail.google.com/", NUV_OAUTH_GOOGLE_CLIENT_ID,
     NUV_OAUTH_GOOGLE_CLIENT_SECRET},
};

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool carriesSecretsSafely(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") ||
           (url.scheme() == QLatin1String("http") && isLoopback(url.host()));
}

} // namespace

// The whole host name must match, in any letter case: POP.GMAIL.COM finds its row, while a name
// with a further prefix or suffix gives nullopt.
std::optional<OAuthEndpoints> knownProvider(const QString& serverHost)
{
    for (const KnownProvider& known : knownProviders) {
        if (serverHost.compare(QLatin1String(known.host), Qt::CaseInsensitive) != 0)
            continue;
        return OAuthEndpoints{
            QString::fromUtf8(known.clientId), QString::fromUtf8(known.clientSecret),
            QUrl(QString::fromLatin1(known.authorize)), QUrl(QString::fromLatin1(known.token)),
            QString::fromLatin1(known.scope)};
    }
    return std::nullopt;
}

// Starts from the known provider's values, or from empty ones for an unknown host, and lays each
// key that is set over them. Nothing is judged here; that is left to endpointsProblem().
OAuthEndpoints endpointsFor(const QString& serverHost, const OAuthKeys& keys)
{
    OAuthEndpoints endpoints = knownProvider(serverHost).value_or(OAuthEndpoints{});
    // A client id of the user's own goes with no secret built in for another.
    if (!keys.client.isEmpty() && keys.client != endpoints.clientId) {
        endpoints.clientId = keys.client;
        // Skipped when the user's id equals the built-in one, so that the secret belonging to that
        // id stays.
        endpoints.clientSecret.clear();
    }
    if (!keys.authorize.isEmpty())
        endpoints.authorizeUrl = QUrl(keys.authorize);
    if (!keys.tokenUrl.isEmpty())
        endpoints.tokenUrl = QUrl(keys.tokenUrl);
    if (!keys.scope.isEmpty())
        endpoints.scope = keys.scope;
    return endpoints;
}

// The checks run in order and the first that fails gives the message, so the user is told of one
// problem at a time.
QString endpointsProblem(const OAuthEndpoints& endpoints, const QString& serverHost)
{
    if (endpoints.clientId.isEmpty())
        return QStringLiteral(
                   "No client id is set for signing in to %1. Register Nuv as a desktop "
                   "application with your mail provider (Microsoft: App registrations in the "
                   "Azure portal; Google: Credentials in the Google Cloud console), with the "
                   "redirect address http://127.0.0.1, and enter the client id it gives as "
                   "OAuthClient in the [POP3Client] section of pop3c.ini (see the README, "
                   "\"Signing in with the browser\").")
            .arg(serverHost);
    // An address typed without its scheme can still be a valid QUrl, but is then all path; the
    // empty host is what catches it.
    if (!endpoints.authorizeUrl.isValid() || endpoints.authorizeUrl.host().isEmpty() ||
        !endpoints.tokenUrl.isValid() || endpoints.tokenUrl.host().isEmpty())
        return QStringLiteral("No sign-in addresses are known for %1. Enter the provider's "
                              "OAuthAuthorize and OAuthTokenUrl in the [POP3Client] section "
                              "of pop3c.ini.")
            .arg(serverHost);
    if (!carriesSecretsSafely(endpoints.authorizeUrl) || !carriesSecretsSafely(endpoints.tokenUrl))
        return QStringLiteral("The sign-in addresses OAuthAuthorize and OAuthTokenUrl in "
                              "pop3c.ini must begin with https:// (plain http only to this "
                              "machine), so that no token goes over the network unencrypted.");
    return {};
}

} // namespace nuv
