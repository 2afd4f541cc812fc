// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/SaslResponse.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace nuv::pop3 {

namespace {

// RFC 5801's saslname: "," and "=" would end or escape the name.
QByteArray saslName(const QString& user)
{
    QByteArray name = user.toUtf8();
    // "=" must go first, because the escape for "," holds a "=" itself: in the other order "a,b"
    // would end as "a=3D2Cb" and not "a=2Cb".
    name.replace("=", "=3D");
    name.replace(",", "=2C");
    return name;
}

} // namespace

QByteArray oauthBearerMessage(const QString& user, const QString& host, quint16 port,
                              const QString& token)
{
    // The literal is split before "auth" because a hex escape takes every hex digit after it:
    // "\x01auth" would start with the byte 0x1a.
    return "n,a=" + saslName(user) + ",\x01host=" + host.toUtf8() +
           "\x01port=" + QByteArray::number(port) + "\x01" + "auth=Bearer " + token.toUtf8() +
           "\x01\x01";
}

QByteArray xoauth2Message(const QString& user, const QString& token)
{
    return "user=" + user.toUtf8() + "\x01" + "auth=Bearer " + token.toUtf8() + "\x01\x01";
}

QStringList saslErrorReasons(const QByteArray& challenge)
{
    const QByteArray decoded = QByteArray::fromBase64(challenge.trimmed());
    const QJsonObject error = QJsonDocument::fromJson(decoded).object();
    // Also true for text that is not JSON, for an array and for {}; an empty challenge then gives
    // no reasons.
    if (error.isEmpty())
        return challenge.trimmed().isEmpty() ? QStringList{}
                                             : QStringList{QString::fromUtf8(decoded).simplified()};
    // Through QVariant, since the status may be a string or a number; toString() on a JSON number
    // gives an empty string.
    QString status = error.value(QLatin1String("status")).toVariant().toString();
    if (const QString scope = error.value(QLatin1String("scope")).toString(); !scope.isEmpty())
        status += QStringLiteral(", scope ") + scope;
    return {QStringLiteral("The server's answer: status ") + status};
}

} // namespace nuv::pop3
