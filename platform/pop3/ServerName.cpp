// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/ServerName.h"

#include <QHostAddress>
#include <QUrl>

namespace nuv::pop3 {

namespace {

// The scheme picks one of these when the text names no port; 995 also works the other way and
// turns on TLS from the first byte.
constexpr quint16 plainPort = 110;
constexpr quint16 tlsPort = 995;

std::optional<quint16> parsePort(QStringView text)
{
    // Five digits cannot overflow toInt(). Leading zeros count: "00110" is 110, "000110" is
    // refused.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    // Checked by hand because toInt() would also take a sign, as in "+110".
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int port = text.toInt();
    // Five digits reach 99999, and the narrowing below would wrap: 65646 would become port 110.
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// A DNS name in its ASCII form: letters, digits, '-', '_' and dots between labels.
std::optional<QString> hostNameToAscii(const QString& name)
{
    // The limits are for the ASCII form, which can be longer than the name as typed. A name that
    // cannot be converted comes back empty.
    const QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty() || ace.size() > 253)
        return std::nullopt;
    for (const QByteArray& label : ace.split('.')) {
        if (label.isEmpty() || label.size() > 63)
            return std::nullopt;
        for (char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_';
            if (!ok)
                return std::nullopt;
        }
    }
    return QString::fromLatin1(ace);
}

// "host", "host:port", "[v6]", "[v6]:port" or a bare IPv6 address.
std::optional<ServerName> parseAuthority(QStringView text, quint16 defaultPort)
{
    ServerName name;
    name.port = defaultPort;
    QStringView host = text;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // For "[::1]:995", close is 4, so host is "::1" and rest is ":995".
        host = text.sliced(1, close - 1);
        const QStringView rest = text.sliced(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            const auto port = parsePort(rest.sliced(1));
            if (!port)
                return std::nullopt;
            name.port = *port;
        }
        QHostAddress address;
        if (!address.setAddress(host.toString()) ||
            address.protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        // Stored in Qt's spelling and without brackets; hostForName() puts them back.
        name.host = address.toString();
        return name;
    }
    // With two colons or more the whole text must be an address, so the default port stays:
    // "::1:995" is an address, not port 995 on "::1".
    if (text.count(u':') > 1) {
        QHostAddress address;
        if (!address.setAddress(text.toString()) ||
            address.protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        name.host = address.toString();
        return name;
    }
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0) {
        host = text.first(colon);
        const auto port = parsePort(text.sliced(colon + 1));
        if (!port)
            return std::nullopt;
        name.port = *port;
    }
    QHostAddress address;
    // Tried before the name check, which digits and dots would pass as well.
    if (address.setAddress(host.toString()) &&
        address.protocol() == QAbstractSocket::IPv4Protocol) {
        name.host = address.toString();
        return name;
    }
    const auto ascii = hostNameToAscii(host.toString());
    if (!ascii)
        return std::nullopt;
    name.host = *ascii;
    return name;
}

} // namespace

std::optional<ServerName> parseServerName(const QString& text)
{
    QStringView rest = QStringView(text).trimmed();
    bool plainScheme = false;
    bool tlsScheme = false;
    if (rest.startsWith(u"pop3s://", Qt::CaseInsensitive)) {
        tlsScheme = true;
        rest = rest.sliced(8);
    } else if (rest.startsWith(u"pop3://", Qt::CaseInsensitive)) {
        plainScheme = true;
        rest = rest.sliced(7);
    }
    // One slash is dropped, and only after a scheme; a bare "host/" keeps it and fails as a host
    // name.
    if ((plainScheme || tlsScheme) && rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.isEmpty())
        return std::nullopt;

    auto name = parseAuthority(rest, tlsScheme ? tlsPort : plainPort);
    if (!name)
        return std::nullopt;
    name->implicitTls = tlsScheme || name->port == tlsPort;
    name->plainTextAsked = plainScheme && !name->implicitTls;
    return name;
}

QString hostForName(const QString& host)
{
    // Among hosts from parseServerName() only an IPv6 address holds a colon. Without brackets its
    // last group would run into the port: "::1" and 995 give "[::1]:995".
    return host.contains(u':') ? u'[' + host + u']' : host;
}

QString hostAndPort(const QString& host, quint16 port)
{
    return hostForName(host) + u':' + QString::number(port);
}

} // namespace nuv::pop3
