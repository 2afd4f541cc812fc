// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoMailbox.h"
#include "demo/DemoMessages.h"
#include "demo/DemoSettings.h"
#include "demo/DemoState.h"
#include "demo/ProcessWatch.h"
#include "platform/core/FrameworkError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

// The demo mailbox for a run from the build tree. With --decide it only answers, by its exit
// status, whether the demo is wanted (0) or the settings name a server of the user's own (1).
// Otherwise it serves the sample mail on 127.0.0.1 until the process --watch names has
// ended, after making the settings file point at it, and prints its address once it is ready.

namespace {

using namespace nuv::demo;

constexpr int ExitUsage = 2;

QString randomPassword()
{
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

void fail(const QString& message)
{
    std::fprintf(stderr, "nuv-demo-mailbox: %s\n", qPrintable(message));
}

// Points the settings at the mailbox: a whole new file when there is none; while they still
// name the demo's previous address, only what changed since.
void updateSettings(const QString& settingsPath, const DemoState& previous,
                    const DemoState& current)
{
    if (!QFileInfo::exists(settingsPath)) {
        writeDemoSettings(settingsPath, current.address, current.password);
        return;
    }
    if (previous.address.isEmpty() || settingsServer(settingsPath) != previous.address)
        return;
    if (current.address != previous.address)
        setSettingsServer(settingsPath, current.address);
    if (current.password != previous.password)
        setSettingsPassword(settingsPath, current.password);
}

int serve(const QString& settingsPath, const QString& statePath, pid_t watched)
{
    ProcessWatch watch(watched);
    QObject::connect(&watch, &ProcessWatch::ended, qApp, &QCoreApplication::quit);

    const DemoState previous = readDemoState(statePath);
    DemoState current = previous;
    if (current.password.isEmpty())
        current.password = randomPassword();
    const QList<QByteArray> messages = demoMessages(QDateTime::currentDateTime());
    DemoMailbox mailbox(messages, QString::fromLatin1(DemoUser), current.password);
    if (!mailbox.listenOnLoopback(loopbackPort(previous.address))) {
        fail(QStringLiteral("cannot listen on 127.0.0.1: %1").arg(mailbox.errorString()));
        return EXIT_FAILURE;
    }
    current.address = mailbox.address();
    if (current.address != previous.address || current.password != previous.password)
        writeDemoState(statePath, current);
    updateSettings(settingsPath, previous, current);

    std::fprintf(stderr, "demo mailbox at %s for user %s: %d messages, until process %d ends\n",
                 qPrintable(current.address), DemoUser, int(messages.size()), int(watched));
    std::printf("%s\n", qPrintable(current.address));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The demo mailbox of a run from the build tree."));
    const QCommandLineOption settings(
        QStringLiteral("settings"), QStringLiteral("Nuv's settings file."), QStringLiteral("file"));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("The demo's own state file."),
                                   QStringLiteral("file"));
    const QCommandLineOption decide(QStringLiteral("decide"),
                                    QStringLiteral("Exit 0 when the demo is wanted, else 1."));
    const QCommandLineOption watch(QStringLiteral("watch"),
                                   QStringLiteral("Serve until this process has ended."),
                                   QStringLiteral("pid"));
    parser.addOptions({settings, state, decide, watch});
    parser.addHelpOption();
    if (!parser.parse(application.arguments())) {
        fail(parser.errorText());
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    bool pidOk = false;
    const int pid = parser.value(watch).toInt(&pidOk);
    if (!parser.isSet(settings) || !parser.isSet(state) ||
        (!parser.isSet(decide) && (!pidOk || pid <= 0))) {
        fail(QStringLiteral("needs --settings, --state and either --decide or --watch PID"));
        return ExitUsage;
    }

    try {
        if (parser.isSet(decide))
            return demoWanted(parser.value(settings), parser.value(state)) ? EXIT_SUCCESS
                                                                           : EXIT_FAILURE;
        return serve(parser.value(settings), parser.value(state), pid_t(pid));
    } catch (const nuv::FrameworkError& error) {
        fail(error.message());
        return EXIT_FAILURE;
    }
}
