// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one full check through TPOP exactly as Nuv drives it (count, then messages 1..N one at
// a time, the data taken and dropped, QUIT) and prints its wall time and peak memory. The time
// is the check's, as Nuv's user waits for it in the running program: from the trust set-up
// (so loading the TLS library counts, as in a first check) to the disconnected state; the
// start and end of this process are not part of it. The client fetches headers only where the
// server offers TOP; --retr makes it fetch whole messages all the same. --again runs a second
// check with the same client, as the running program's next check would (the TLS library
// loaded, trust set up), and prints its time as again_wall_s. The longest gap between ticks
// of a 10 ms timer over the checks is printed as longest_gap_ms: how long the client alone
// can keep a window's loop from running.
//
//   nuv_bench_pop3 [--retr] [--again] SERVER USER PASSWORD [CA.pem]
#include "PeakMemory.h"
#include "platform/pop3/TPOP.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace nuv::pop3;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool wholeMessages = args.removeAll(QStringLiteral("--retr")) > 0;
    const bool again = args.removeAll(QStringLiteral("--again")) > 0;
    if (args.size() < 4) {
        std::fprintf(stderr,
                     "usage: nuv_bench_pop3 [--retr] [--again] SERVER USER PASSWORD [CA.pem]\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    TPOP pop;
    pop.retrieveWholeMessagesForTesting(wholeMessages);
    if (args.size() > 4) {
        QFile ca(args[4]);
        if (!ca.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[4]));
            return 2;
        }
        pop.trustCertificatesForTesting(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
    }

    int messagesLeft = 0;
    int nextMessage = 1;
    int fetched = 0;
    qint64 bytes = 0;
    bool failed = false;
    auto requestNext = [&] {
        --messagesLeft;
        pop.RetrieveMessage(quint16(nextMessage++));
    };
    QObject::connect(&pop, &Ipopct::OnProtocolStateChanged, [&](short state) {
        if (state == ProtocolAuthorization)
            pop.Authenticate(pop.UserId(), pop.Password());
    });
    QObject::connect(&pop, &Ipopct::OnRefreshMessageCount, [&](qint32 count) {
        messagesLeft = count;
        nextMessage = 1;
        if (count <= 0)
            pop.Quit();
        else
            requestNext();
    });
    QObject::connect(&pop, &Ipopct::OnDocOutput, [&](DocOutput& doc) {
        if (doc.State() == DocStateData) {
            bytes += doc.GetData().size();
        } else if (doc.State() == DocStateEnd) {
            ++fetched;
            if (failed)
                return;
            if (messagesLeft > 0)
                requestNext();
            else if (pop.State() == StateConnected)
                pop.Quit();
        }
    });
    QObject::connect(&pop, &Ipopct::OnError, [&](ErrorEvent& event) {
        failed = true;
        std::fprintf(stderr, "error %d: %s", event.Number, qPrintable(event.Description));
        for (int i = 1; i <= pop.Errors().Count(); ++i)
            std::fprintf(stderr, " (%s)", qPrintable(pop.Errors().Item(i).Description));
        std::fprintf(stderr, "\n");
    });
    QObject::connect(&pop, &Ipopct::OnStateChanged, [&](short state) {
        if (state == StateDisconnected)
            app.quit();
    });

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticks.start(10);
    sinceTick.start();

    pop.setRemoteHost(args[1]);
    pop.setUserId(args[2]);
    pop.setPassword(args[3]);
    pop.Connect();
    app.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const int firstFetched = fetched;
    const qint64 firstBytes = bytes;

    double againSeconds = 0;
    if (again && !failed) {
        clock.restart();
        pop.Connect();
        app.exec();
        againSeconds = clock.nsecsElapsed() / 1e9;
        if (fetched != 2 * firstFetched || bytes != 2 * firstBytes) {
            std::fprintf(stderr, "the second check fetched another mailbox\n");
            failed = true;
        }
    }

    std::printf("messages=%d body_bytes=%lld wall_s=%.4f peak_rss_kb=%ld longest_gap_ms=%lld",
                firstFetched, static_cast<long long>(firstBytes), seconds,
                nuv::bench::peakResidentKilobytes(), static_cast<long long>(longestGap));
    if (again)
        std::printf(" again_wall_s=%.4f", againSeconds);
    std::printf("\n");
    return failed ? 1 : 0;
}
