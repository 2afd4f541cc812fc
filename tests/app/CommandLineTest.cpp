// SPDX-License-Identifier: GPL-3.0-or-later
#include "NuvVersion.h"
#include "QtPrinters.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The environments a start can meet; "none" has no display at all.
enum class Display
{
    None,
    X11,
    Wayland,
};

// One start of the program: its arguments, the display it is given and how it has to end.
struct Start
{
    const char* name;
    QStringList arguments;
    Display display;
    int exitCode;
    // Compared as a start only, so more text may follow, while standard error has to match as a
    // whole.
    QString standardOutputStart; // empty: nothing on standard output
    QString standardError;       // the one line on standard error, or nothing
};

void PrintTo(const Start& start, std::ostream* out)
{
    *out << start.name;
}

// Has to stay above the table: objects of one file are initialized in order, and the rows build
// their texts from this one.
const QString usage = QStringLiteral("usage: nuv [--help | --version | --autostart on|off]");

// None of these reaches a display: the one named is not there, and a start that tries it
// ends with Nuv's own line, not Qt's abort.
const Start starts[] = {
    {"HelpWithoutDisplay", {"--help"}, Display::None, 0, usage + '\n', {}},
    {"ShortHelp", {"-h"}, Display::None, 0, usage + '\n', {}},
    {"VersionWithoutDisplay", {"--version"}, Display::None, 0, "nuv " NUV_VERSION "\n", {}},
    {"HelpWithAnUnreachableDisplay", {"--help"}, Display::X11, 0, usage + '\n', {}},
    {"UnknownOption",
     {"--bogus"},
     Display::X11,
     2,
     {},
     "nuv: unknown option '--bogus'; " + usage + '\n'},
    {"UnknownOptionBeatsHelp",
     {"--help", "-x"},
     Display::None,
     2,
     {},
     "nuv: unknown option '-x'; " + usage + '\n'},
    {"QtOptionIsNotTaken",
     {"-platform", "offscreen"},
     Display::None,
     2,
     {},
     "nuv: unknown option '-platform'; " + usage + '\n'},
    {"AutostartWithoutOnOrOff",
     {"--autostart", "maybe"},
     Display::None,
     2,
     {},
     "usage: nuv --autostart on|off\n"},
    {"NoDisplay",
     {},
     Display::None,
     1,
     {},
     "nuv: no display to run on: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
    {"UnreachableX11Display",
     {},
     Display::X11,
     1,
     {},
     "nuv: no display to run on: cannot connect to the display (DISPLAY=:65000)\n"},
    {"DeadWaylandDisplay",
     {},
     Display::Wayland,
     1,
     {},
     "nuv: no display to run on: cannot connect to the display (WAYLAND_DISPLAY=nuv-dead)\n"},
};

class CommandLine : public ::testing::TestWithParam<Start>
{
};

TEST_P(CommandLine, PrintsAndEndsWithoutStartingTheProgram)
{
    const Start& start = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since a value such as "offscreen" inherited from the test run
    // would let Qt start without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // The same number appears in the error line expected by UnreachableX11Display, so the two
    // change together.
    if (start.display == Display::X11)
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65000"));
    // A runtime folder where no compositor has its socket.
    QTemporaryDir runtime;
    if (start.display == Display::Wayland) {
        // A Wayland socket name without a path is looked up in XDG_RUNTIME_DIR. Setting both makes
        // the connection fail even when the tests run on a Wayland desktop.
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("nuv-dead"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    }
    QProcess nuv;
    nuv.setProcessEnvironment(environment);
    nuv.start(QStringLiteral(NUV_PROGRAM), start.arguments);
    // Also false when the program could not be started at all. The test stops here, as exit code
    // and output would mean nothing.
    ASSERT_TRUE(nuv.waitForFinished(30000)) << "the program did not end";

    // Checked before the exit code, which is not valid after a crash.
    EXPECT_EQ(nuv.exitStatus(), QProcess::NormalExit) << "the program crashed";
    EXPECT_EQ(nuv.exitCode(), start.exitCode);
    const QString output = QString::fromLocal8Bit(nuv.readAllStandardOutput());
    if (start.standardOutputStart.isEmpty())
        EXPECT_EQ(output, QString());
    else
        EXPECT_TRUE(output.startsWith(start.standardOutputStart)) << output.toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(nuv.readAllStandardError()), start.standardError);
}

// The row's name ends the test's name, as in
// Starts/CommandLine.PrintsAndEndsWithoutStartingTheProgram/ShortHelp.
INSTANTIATE_TEST_SUITE_P(Starts, CommandLine, ::testing::ValuesIn(starts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
