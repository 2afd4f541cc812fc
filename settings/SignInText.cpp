// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SignInText.h"

namespace nuv {

// Builds the message box texts for accounts that sign in by browser. A failure given as an error
// cause is first turned into a sentence and then passed to the overload that takes plain text, so
// both kinds of failure get the same layout.
QString signInNeededText(bool serverSet)
{
    return QStringLiteral("POP3 Server Login Error\n") +
           (serverSet ? QStringLiteral("Sign in with the browser: press Update on Options... > "
                                       "Server Info.")
                      : QStringLiteral("Enter your server and user name on Options... > Server "
                                       "Info, then press Update to sign in with the browser."));
}

QString signInErrorText(const QString& problem, const QStringList& reasons)
{
    QString text = QStringLiteral("Browser Sign-in Error\n") + problem;
    // With no reasons the text ends right after the problem, without a trailing line break.
    for (const QString& reason : reasons)
        text += QStringLiteral("\n(%1)").arg(reason);
    return text;
}

QString signInErrorText(pop3::ErrorCause cause, const QStringList& reasons)
{
    return signInErrorText(pop3::errorDescription(pop3::ErrorSignIn, cause) + u'.', reasons);
}

} // namespace nuv
