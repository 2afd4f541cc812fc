// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/Pop3Errors.h"

namespace nuv::pop3 {

namespace {

// Turns the cause found during the handshake into advice. The details, such as fingerprints or the
// kept file's path, travel separately in the reasons given to failed().
QString secureConnectionDescription(ErrorCause cause)
{
    switch (cause) {
    case ErrorCause::UntrustedCertificate:
        return QStringLiteral("The server's certificate is not trusted. Trust it when asked, or "
                              "add its certificate authority to the system's trust store");
    // Kept apart from an untrusted certificate because the user is not offered to trust the new
    // one: certificateFaults() stores no certificate in this case.
    case ErrorCause::ChangedCertificate:
        return QStringLiteral("The server's certificate has changed since you trusted it, so "
                              "the connection was refused. Unless the server's administrator "
                              "changed it, someone may be intercepting the connection");
    case ErrorCause::UnusableCertificate:
        return QStringLiteral("The certificate kept for this server cannot be used. The "
                              "connection was refused, and the password was not sent");
    // Chosen even when the certificate has other faults too, since the name is what the user can
    // correct on the page.
    case ErrorCause::HostNameMismatch:
        return QStringLiteral("The server's certificate is made out to another name. Enter "
                              "the name it gives on the Server Info page");
    // Takes General, which stands for faults such as an expired date, and also any cause without a
    // case above. A new cause therefore gets this text until it has its own.
    default:
        return QStringLiteral("The secure connection to the server could not be established. "
                              "Check the server name and port on the Server Info page");
    }
}

// Separates what signing in again can cure from what it cannot: a refused client, an unreachable
// provider, or a server without a token mechanism.
QString signInDescription(ErrorCause cause)
{
    switch (cause) {
    case ErrorCause::ClientRefused:
        return QStringLiteral("The sign-in provider refused this client. Check OAuthClient in "
                              "pop3c.ini, or register a client id of your own (see the README)");
    case ErrorCause::ProviderUnreachable:
        return QStringLiteral("The sign-in provider could not be reached. Check the network "
                              "connection, or try again later");
    case ErrorCause::NoSaslMechanism:
        return QStringLiteral("The server offers no sign-in by token (OAUTHBEARER or XOAUTH2). "
                              "Untick \"Sign in with browser\" on the Server Info page and use "
                              "a password");
    // Any other cause, General included, is described as an ended sign-in, so a fault of another
    // kind needs its own case above.
    default:
        return QStringLiteral("The sign-in has ended: the provider no longer accepts it. Sign "
                              "in again: press Update on the Server Info page");
    }
}

} // namespace

// The error picks the text. The cause refines it only for failed connections, secure connections,
// refused logins and sign-in, and is ignored elsewhere; server is used only for ErrorNoEncryption.
QString errorDescription(Pop3Error error, ErrorCause cause, const QString& server)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // new error that has no text.
    switch (error) {
    case ErrorBadServerName:
        return QStringLiteral("The server name is not valid. Enter it on the Server Info page "
                              "as host, host:port, pop3://host or pop3s://host");
    case ErrorHostNotFound:
        return QStringLiteral("The server's host name could not be found. Check its spelling "
                              "on the Server Info page and the network connection");
    case ErrorConnectFailed:
        // Pop3Connection gives this cause only when every address refused. If one of two timed out
        // and the other refused, the general text below is used.
        if (cause == ErrorCause::ConnectionRefused)
            return QStringLiteral("The server refused the connection. Check the server name "
                                  "and port on the Server Info page");
        return QStringLiteral("The connection to the server failed. Check the network "
                              "connection and the server name on the Server Info page");
    case ErrorTimeout:
        return QStringLiteral("The server did not answer in time. Check the network "
                              "connection, or try again later");
    case ErrorConnectionClosed:
        return QStringLiteral("The server closed the connection unexpectedly. Try again later");
    case ErrorSecureConnection:
        return secureConnectionDescription(cause);
    case ErrorNoEncryption:
        return QStringLiteral("The server offers no encryption; the password was not sent. To "
                              "allow plain text, name the server pop3://%1")
            .arg(server.isEmpty() ? QStringLiteral("host") : server);
    // A refused token calls for a new sign-in, while a refused password has to be typed again, so
    // the two get different advice.
    case ErrorLoginRefused:
        if (cause == ErrorCause::TokenRefused)
            return QStringLiteral("The server refused the sign-in. Check the user name on the "
                                  "Server Info page, or sign in again: press Update there");
        return QStringLiteral("The server refused the user id or password. Check both on the "
                              "Server Info page");
    case ErrorServerRefused:
        return QStringLiteral("The server refused the request. Try again later, or ask the "
                              "server's administrator");
    case ErrorBadResponse:
        return QStringLiteral("The server sent a response that could not be understood. Check "
                              "that the server name and port are those of a POP3 server");
    case ErrorLimitExceeded:
        return QStringLiteral("The server sent more than the client accepts. Ask the server's "
                              "administrator");
    case ErrorMessageCut:
        return QStringLiteral("A message has more headers than the client reads, so its line "
                              "shows the headers read before the cut. The other messages are "
                              "read as usual");
    // POP3 commands end at a line break, so one inside a user id or password would split the
    // command.
    case ErrorInvalidCredentials:
        return QStringLiteral("The user id or password contains a line break and was not sent. "
                              "Enter them again on the Server Info page");
    case ErrorSignIn:
        return signInDescription(cause);
    }
    // Reached only by a value without a case above, so the function returns a text for any input.
    return QStringLiteral("Unknown error");
}

} // namespace nuv::pop3
