// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Pop3Errors.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace nuv::pop3 {

// What a log-in by token gets: the access token, or why there is none.
struct AccessTokenAnswer
{
    QString token; // empty when there is none
    ErrorCause failure = ErrorCause::SignInNeeded;
    QStringList reasons; // the provider's own words
};

// Where a session that signs in by token (SASL OAUTHBEARER or XOAUTH2) gets its access token.
class AccessTokenSource
{
public:
    virtual ~AccessTokenSource() = default;
    // Answers once, from the event loop and never inside this call. fresh: the server refused
    // the last token, so one obtained after it is wanted.
    virtual void requestAccessToken(bool fresh, std::function<void(AccessTokenAnswer)> done) = 0;
};

} // namespace nuv::pop3
