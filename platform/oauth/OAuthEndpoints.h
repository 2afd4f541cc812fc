// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace nuv {

// Where and as whom an account signs in by browser: the provider's authorization and token
// endpoints, the scope asked for, and the client id (and, where the provider gives one to an
// installed program, its client secret, which such a provider does not hold secret).
struct OAuthEndpoints
{
    QString clientId;
    QString clientSecret;
    QUrl authorizeUrl;
    QUrl tokenUrl;
    QString scope;
};

// The settings' own keys; an empty one takes the known provider's value for the server.
struct OAuthKeys
{
    QString client;
    QString authorize;
    QString tokenUrl;
    QString scope;
};

// The endpoints of the providers whose servers are known, by the server's host name; their
// client ids are the ones the program was built with.
std::optional<OAuthEndpoints> knownProvider(const QString& serverHost);

// The keys, with what they leave empty taken from the known provider of serverHost.
OAuthEndpoints endpointsFor(const QString& serverHost, const OAuthKeys& keys);

// Why a sign-in with these endpoints cannot start, for the user; empty when it can. Tokens
// and codes go only over TLS, except to a provider on this machine.
QString endpointsProblem(const OAuthEndpoints& endpoints, const QString& serverHost);

} // namespace nuv
