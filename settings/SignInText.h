// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Pop3Errors.h"

#include <QString>
#include <QStringList>

namespace nuv {

// The box for a check of an account that signs in by browser and has no sign-in.
QString signInNeededText(bool serverSet);
// The box for a sign-in that could not start or did not end signed in: the problem, then
// the provider's own words, each in parentheses on a line of its own.
QString signInErrorText(const QString& problem, const QStringList& reasons = {});
QString signInErrorText(pop3::ErrorCause cause, const QStringList& reasons);

} // namespace nuv
