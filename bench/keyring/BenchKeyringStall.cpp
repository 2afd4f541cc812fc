// SPDX-License-Identifier: GPL-3.0-or-later
// The longest time the event loop stands still while a first save seals a password and the
// desktop keyring never answers: the keyring's call gives up after its default timeout and
// the key goes to a key file. A 1 ms timer ticks meanwhile; the longest gap between its
// ticks is how long the window could not react. The key file and the lock go to a temporary
// directory, so that every run is a first save.
//
//   nuv_bench_keyring     (on the session bus whose keyring never answers)
#include "platform/protect/KeyFileStore.h"
#include "platform/protect/PasswordSealer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    QApplication app(argc, argv);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, tick);

    double sealSeconds = 0;
    bool sealed = false;
    QTimer::singleShot(0, [&] {
        clock.start();
        ticker.start(1);
        QElapsedTimer sealClock;
        sealClock.start();
        sealed = nuv::isSealedText(nuv::sealPassword(QStringLiteral("secret")));
        sealSeconds = sealClock.nsecsElapsed() / 1e9;
        // A stall that lasts to the end of the save counts too.
        QTimer::singleShot(0, [&] {
            tick();
            ticker.stop();
            QCoreApplication::exit(0);
        });
    });
    app.exec();

    const bool inKeyFile =
        QFile::exists(nuv::KeyFileStore(nuv::KeyFileStore::userDirectory()).filePath());
    if (!sealed || !inKeyFile) {
        std::fprintf(stderr, "the save did not seal with a key file (sealed %d, key file %d)\n",
                     sealed, inKeyFile);
        return 1;
    }
    std::printf("seal_s=%.3f ticks=%d max_tick_gap_ms=%.2f\n", sealSeconds, ticks, longest / 1e6);
    return 0;
}
