// SPDX-License-Identifier: GPL-3.0-or-later
#include "NuvVersion.h"
#include "app/CommandLine.h"
#include "app/DesktopServices.h"
#include "app/DisplayStart.h"
#include "app/EndOnSignal.h"
#include "app/NoTrayNotice.h"
#include "app/POP3Main.h"
#include "app/RunFirst.h"
#include "app/SettingsPath.h"
#include "app/WindowFonts.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/core/Guard.h"
#include "platform/instance/InstanceDirectory.h"
#include "platform/instance/SingleInstance.h"
#include "platform/pop3/TPOP.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <iostream>
#include <optional>

namespace {

void print(std::FILE* stream, const QString& text)
{
    // Empty text writes nothing, so both streams of an early exit can be passed without a test.
    // The converted bytes are a temporary that lives until fputs returns.
    if (!text.isEmpty())
        std::fputs(text.toLocal8Bit().constData(), stream);
}

void warn(const QString& problem)
{
    print(stderr, QStringLiteral("nuv: %1\n").arg(problem));
}

} // namespace

// The order matters: the settings file is located before SingleInstance, which is keyed on it, and
// the window is made only once this start is known to go on.
int main(int argc, char** argv)
{
    // Decided before Qt is started, since Qt needs a display and would take options of its own.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto early = nuv::earlyExit(arguments, QProcessEnvironment::systemEnvironment())) {
        print(stdout, early->standardOutput);
        print(stderr, early->standardError);
        return early->exitCode;
    }

    nuv::RunFirst();
    // Held in an optional so that it can end right after QApplication's constructor returns,
    // rather than at the end of main: it covers just the time Qt takes to reach the display.
    std::optional<nuv::DisplayStart> connecting(
        std::in_place, nuv::unreachableDisplayLine(QProcessEnvironment::systemEnvironment()));
    QApplication application(argc, argv);
    connecting.reset();
    QApplication::setApplicationName(QStringLiteral("nuv"));
    QApplication::setApplicationVersion(QStringLiteral(NUV_VERSION));

    const nuv::SettingsLocation settings =
        nuv::locateSettings(nuv::programDirectory(), QProcessEnvironment::systemEnvironment());
    for (const QString& note : settings.notes)
        warn(note);
    const nuv::InstanceDirectory directory =
        nuv::instanceDirectory(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
    if (!directory.problem.isEmpty())
        warn(directory.problem);
    // The canonical path gives two starts that reach one settings file through different links the
    // same text.
    nuv::SingleInstance instance(directory.path, nuv::canonicalSettingsFilePath(settings.path));
    // HandedOver and Unanswered end here, before a window or tray icon exists; Alone prints its
    // problem and then goes on like Running.
    switch (instance.start()) {
    case nuv::SingleInstance::Start::HandedOver:
        return 0;
    case nuv::SingleInstance::Start::Unanswered:
        warn(instance.problem() + QStringLiteral("; is Nuv stopped?"));
        return 1;
    case nuv::SingleInstance::Start::Alone:
        warn(instance.problem());
        break;
    case nuv::SingleInstance::Start::Running:
        break;
    }

    const nuv::EndOnSignal endOnSignal;
    nuv::setApplicationTitle(QStringLiteral("No Messages"));
    nuv::loadWindowFonts();
    // Created hidden: until a tray command shows it, the program is only its tray icon.
    nuv::WindowServices services = nuv::desktopServices(std::make_unique<nuv::pop3::TPOP>());
    // Taken before services is moved from, when its notifier pointer may be left empty. Moving a
    // unique_ptr does not move the object it owns, so the reference holds as long as the window
    // keeps the notifier.
    nuv::DesktopNotifier& desktop = *services.notifier;
    nuv::TfrmPOP3 frmPOP3(std::move(services), settings.path);
    QObject::connect(&instance, &nuv::SingleInstance::showRequested, &frmPOP3, [&frmPOP3] {
        nuv::guarded([&frmPOP3] { frmPOP3.popTaskOptionsClick(&frmPOP3); });
    });
    // Declared after the window, so it is destroyed first, while the tray host it was given still
    // exists.
    const nuv::NoTrayNotice noTrayNotice(frmPOP3.trayIconHost(), desktop, std::cerr);
    // In Qt a quit asked for before exec() has no effect, so an end that came during start-up is
    // looked for here.
    if (endOnSignal.ended())
        return 0;
    return QApplication::exec();
}
