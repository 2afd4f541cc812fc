#include "platform/pop3/Pop3Errors.h"

namespace nuv::pop3 {

QString errorDescription(Pop3Error error)
{
    switch (error) {
    case ErrorBadServerName:
        return QStringLiteral("The server name is not valid");
    case ErrorHostNotFound:
        return QStringLiteral("The server's host name could not be found");
    case ErrorConnectFailed:
        return QStringLiteral("The connection to the server failed");
    case ErrorTimeout:
        return QStringLiteral("The server did not answer in time");
    case ErrorConnectionClosed:
        return QStringLiteral("The server closed the connection unexpectedly");
    case ErrorSecureConnection:
        return QStringLiteral("The secure connection to the server could not be established");
    case ErrorNoEncryption:
        return QStringLiteral("The server offers no encryption; the password was not sent");
    case ErrorLoginRefused:
        return QStringLiteral("The server refused the user id or password");
    case ErrorServerRefused:
        return QStringLiteral("The server refused the request");
    case ErrorBadResponse:
        return QStringLiteral("The server sent a response that could not be understood");
    case ErrorLimitExceeded:
        return QStringLiteral("The server sent more than the client accepts");
    case ErrorInvalidCredentials:
        return QStringLiteral("The user id or password contains a line break and was not sent");
    }
    return QStringLiteral("Unknown error");
}

} // namespace nuv::pop3
