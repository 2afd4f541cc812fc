// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace nuv::pop3 {

// Where and how to reach a server, taken from the RemoteHost text.
struct ServerName
{
    QString host; // host name (ASCII-compatible form) or IP address, no brackets
    quint16 port = 110;
    bool implicitTls = false;    // pop3:// with port 995, or pop3s://
    bool plainTextAsked = false; // the user wrote pop3:// and so accepts an unencrypted session
};

// Accepts "host", "host:port", "[v6addr]", "[v6addr]:port", a bare IPv6 address,
// "pop3://host[:port]" and "pop3s://host[:port]" (a trailing "/" allowed). Plain hosts use
// port 110, pop3s:// 995; port 995 always means TLS from the first byte.
std::optional<ServerName> parseServerName(const QString& text);

// The host as a server name writes it, an IPv6 address in brackets; and that with ":port".
QString hostForName(const QString& host);
QString hostAndPort(const QString& host, quint16 port);

} // namespace nuv::pop3
