// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv::pop3 {

// Numbers of the errors TPOP reports through OnError. The description of each is our own
// wording and ends with what the user can do about it; the server's text and lower-level
// reasons go into the Errors collection.
enum Pop3Error : short
{
    ErrorBadServerName = 1,       // RemoteHost is not a server name we can use
    ErrorHostNotFound = 2,        // the host name did not resolve
    ErrorConnectFailed = 3,       // no connection could be made, or a socket error
    ErrorTimeout = 4,             // no progress within the time bound
    ErrorConnectionClosed = 5,    // the server closed the connection unexpectedly
    ErrorSecureConnection = 6,    // TLS handshake or certificate verification failed
    ErrorNoEncryption = 7,        // plain text refused for a server that is not on this machine
    ErrorLoginRefused = 8,        // -ERR to USER or PASS
    ErrorServerRefused = 9,       // -ERR to any other command, or in the greeting
    ErrorBadResponse = 10,        // a response we cannot understand
    ErrorLimitExceeded = 11,      // a line, the header block or the header count is too large
    ErrorInvalidCredentials = 12, // a user id or password that cannot be sent as a command
    // A message's headers went past their bound: the message is cut, and the session goes on.
    // Reported between the message's headers and its end, which follow as for any message.
    ErrorMessageCut = 13,
    ErrorSignIn = 14, // no access token for a browser sign-in, or no way to use one
};

// Failures that share a number but call for different advice.
enum class ErrorCause
{
    General,
    ConnectionRefused,    // nothing listens at the server's port
    UntrustedCertificate, // no authority the system trusts vouches for the certificate
    ChangedCertificate,   // not the certificate the user chose to trust for this server
    UnusableCertificate,  // the file kept for this server cannot be trusted or read
    HostNameMismatch,     // a certificate made out to another name
    TokenRefused,         // the server refused the access token of a browser sign-in
    SignInNeeded,         // the provider refused the kept token: the user signs in again
    ClientRefused,        // the provider refused the client id
    ProviderUnreachable,  // the provider's token endpoint could not be reached
    NoSaslMechanism,      // the server offers neither OAUTHBEARER nor XOAUTH2
};

// server is the server's name as the advice to allow plain text gives it after pop3://.
QString errorDescription(Pop3Error error, ErrorCause cause = ErrorCause::General,
                         const QString& server = {});

} // namespace nuv::pop3
