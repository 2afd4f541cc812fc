// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nuv::pop3 {

// The client's first message of a log-in by bearer token, before base64.
// OAUTHBEARER (RFC 7628): a GS2 header naming the user, then host, port and the token.
QByteArray oauthBearerMessage(const QString& user, const QString& host, quint16 port,
                              const QString& token);
// XOAUTH2: the user and the token.
QByteArray xoauth2Message(const QString& user, const QString& token);

// What a server's error challenge (base64 of a JSON object) says, for the user: its status
// and, where given, its scope; the challenge's text itself when it is no such object.
QStringList saslErrorReasons(const QByteArray& challenge);

} // namespace nuv::pop3
