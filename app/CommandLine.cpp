// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "NuvVersion.h"
#include "app/Autostart.h"
#include "app/SettingsPath.h"

namespace nuv {

namespace {

// Has no line end of its own, because it both opens the help text and closes the unknown option
// line; each adds what follows.
const QString usage = QStringLiteral("usage: nuv [--help | --version | --autostart on|off]");

QString helpText()
{
    return usage + QStringLiteral(
                       "\n"
                       "Nuv sits in the system tray and checks a POP3 mailbox. Its settings are\n"
                       "~/.config/nuv/pop3c.ini for an installed nuv, else pop3c.ini beside\n"
                       "the program.\n"
                       "\n"
                       "  -h, --help          show this help and exit\n"
                       "  --version           show the version and exit\n"
                       "  --autostart on|off  start Nuv when you log in, or no longer\n"
                       "\n"
                       "Starting nuv while it runs on the same settings opens the running Nuv's\n"
                       "window on its Headers page.\n");
}

// Read by both the test for a display and the line about an unreachable one, so the two agree on
// what names a display. The order here is the order in that line.
constexpr const char* displayVariables[] = {"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"};

// One variable with a value is enough. A variable set to nothing counts as unset, since value()
// gives an empty string for either.
bool hasDisplay(const QProcessEnvironment& environment)
{
    for (const char* name : displayVariables)
        if (!environment.value(QLatin1String(name)).isEmpty())
            return true;
    return false;
}

} // namespace

// The order of the tests decides which answer wins: autostart, then unknown options, help, version
// and last the display.
std::optional<EarlyExit> earlyExit(const QStringList& arguments,
                                   const QProcessEnvironment& environment)
{
    // value(0) gives an empty string for an empty list, where an index would be out of range. The
    // option counts only as the first word: "--help --autostart on" reaches the loop and ends with
    // 2.
    if (arguments.value(0) == QLatin1String("--autostart"))
        return autostartCommand(arguments.mid(1), programDirectory(), environment);
    bool help = false;
    bool version = false;
    // All arguments are looked at before one is acted on, so "--version --bad" is an error and
    // "--version --help" shows the help.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            help = true;
        else if (argument == QLatin1String("--version"))
            version = true;
        else
            return EarlyExit{
                2, {}, QStringLiteral("nuv: unknown option '%1'; %2\n").arg(argument, usage)};
    }
    if (help)
        return EarlyExit{0, helpText(), {}};
    if (version)
        return EarlyExit{0, QStringLiteral("nuv " NUV_VERSION "\n"), {}};
    // Tested last, so that the options above also work on a console without a display.
    if (!hasDisplay(environment))
        return EarlyExit{1,
                         {},
                         QStringLiteral("nuv: no display to run on: neither DISPLAY nor "
                                        "WAYLAND_DISPLAY is set\n")};
    return std::nullopt;
}

// Lists the variables that have a value: with only DISPLAY set to :0, the line ends in
// "(DISPLAY=:0)".
QString unreachableDisplayLine(const QProcessEnvironment& environment)
{
    QStringList named;
    for (const char* name : displayVariables) {
        const QString value = environment.value(QLatin1String(name));
        if (!value.isEmpty())
            named << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    }
    return QStringLiteral("nuv: no display to run on: cannot connect to the display (%1)\n")
        .arg(named.join(QStringLiteral(", ")));
}

} // namespace nuv
