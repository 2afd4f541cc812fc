// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace nuv {

// A start that ends before the application object exists: what to print and the exit code.
struct EarlyExit
{
    int exitCode;
    QString standardOutput;
    QString standardError;
};

// Decides from the arguments (without the program name) and the environment, needing no
// display: --help and --version print and end with 0, --autostart on|off does as it says,
// anything else given is a usage error (2), and a start with no display to show the program
// on ends with 1. Nothing when the program is to run.
std::optional<EarlyExit> earlyExit(const QStringList& arguments,
                                   const QProcessEnvironment& environment);

// The line for a start whose display is named but cannot be reached: what the environment
// names.
QString unreachableDisplayLine(const QProcessEnvironment& environment);

} // namespace nuv
