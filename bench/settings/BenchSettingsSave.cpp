// SPDX-License-Identifier: GPL-3.0-or-later
// Times one save of the settings (UpdateUserInfo) and one Update click (the save and the
// read back) through the real main window, on a settings file padded with another section
// to SIZE megabytes, and prints the medians of RUNS and the process's peak memory. The
// window's first check goes to a port where nothing listens and ends at once.
//
//   nuv_bench_settings [SIZE_MB [RUNS]]   (defaults 50 and 5)
#include "app/DesktopServices.h"
#include "app/POP3Main.h"
#include "bench/support/PeakMemory.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/pop3/TPOP.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void writePaddedSettings(const QString& path, qsizetype megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write("[POP3Client]\nFrequency=60\nServer=127.0.0.1:1\nUser=bench\nPassword=bench\n"
               "Sound=None\n[Padding]\n");
    const QByteArray line = "key=" + QByteArray(60, 'x') + "\n";
    for (qsizetype written = 0; written < megabytes * 1024 * 1024; written += line.size())
        file.write(line);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The sealing key goes where tests keep theirs, never into the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    const qsizetype megabytes = argc > 1 ? std::atoi(argv[1]) : 50;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pop3c.ini"));
    writePaddedSettings(path, megabytes);
    nuv::setApplicationTitle(QStringLiteral("No Messages"));
    nuv::setErrorBoxRecorder([](const QString&, const QString&) {});
    nuv::TfrmPOP3 window(nuv::desktopServices(std::make_unique<nuv::pop3::TPOP>()), path);

    QList<double> saves;
    QList<double> updates;
    QElapsedTimer clock;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        window.UpdateUserInfo();
        saves << clock.nsecsElapsed() / 1e6;
        clock.start();
        window.btnUpdateClick(&window);
        updates << clock.nsecsElapsed() / 1e6;
    }
    std::printf("settings file of %lld MB, medians of %d:\n", static_cast<long long>(megabytes),
                runs);
    std::printf("  save (UpdateUserInfo):           %9.1f ms\n", median(saves));
    std::printf("  Update click (save, read back):  %9.1f ms\n", median(updates));
    std::printf("  peak resident memory:            %9.1f MB\n",
                nuv::bench::peakResidentKilobytes() / 1024.0);
    return 0;
}
