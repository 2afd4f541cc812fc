// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one whole check of a mailbox through the real main window on the real client, from
// the window's creation (which starts the check) until the client has disconnected, and
// prints its wall time and peak memory. With --ticks, a 10 ms timer runs beside the check
// and the longest gap between its ticks is printed: how long the window could not react.
// With --shown, the window is on screen at its Headers page for the whole check, as when the
// user opened it; without, it stays hidden. With --lap N, the time each N header lines took
// is printed too, so a cost that grows with the list shows as growing laps. With --retr, the
// client fetches whole messages, as from a server that offers no TOP.
//
//   nuv_bench_window [--ticks] [--shown] [--retr] [--lap N] SERVER USER PASSWORD [CA.pem]
#include "PeakMemory.h"
#include "app/RunFirst.h"
#include "app/WindowFonts.h"
#include "bench/window/WindowUnderTest.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace nuv;

namespace {

// The longest time between two ticks of a 10 ms timer, from start() on.
class TickGapMeter
{
public:
    TickGapMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }

    // Counts the time since the last tick too, so a check that ends inside a long gap still
    // shows it.
    void stop()
    {
        tick();
        m_timer.stop();
    }

    double longestGapMs() const { return m_longest / 1e6; }
    int ticks() const { return m_ticks; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// The time taken by each run of `lap` lines added to a list, from start() on.
class LapMeter
{
public:
    LapMeter(const QAbstractItemModel* model, int lap) : m_lap(lap)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                         [this, model] { lineAdded(model->rowCount()); });
    }

    void start() { m_clock.start(); }
    const std::vector<double>& lapSeconds() const { return m_laps; }

private:
    void lineAdded(int lines)
    {
        if (m_lap <= 0 || lines % m_lap != 0)
            return;
        const qint64 now = m_clock.nsecsElapsed();
        m_laps.push_back((now - m_last) / 1e9);
        m_last = now;
    }

    int m_lap;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_laps;
};

} // namespace

int main(int argc, char** argv)
{
    RunFirst();
    QApplication app(argc, argv);
    loadWindowFonts();
    QStringList args = app.arguments().mid(1);
    bool measureTicks = false;
    bool shown = false;
    bool wholeMessages = false;
    int lap = 0;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--ticks"))
            measureTicks = true;
        else if (option == QStringLiteral("--shown"))
            shown = true;
        else if (option == QStringLiteral("--retr"))
            wholeMessages = true;
        else if (option == QStringLiteral("--lap") && !args.isEmpty())
            lap = args.takeFirst().toInt();
        else
            args.clear();
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: nuv_bench_window [--ticks] [--shown] [--retr] [--lap N] "
                             "SERVER USER PASSWORD [CA.pem]\n");
        return 2;
    }

    WindowUnderTest under(accountFromArguments(args));
    under.fetchWholeMessages(wholeMessages);
    TickGapMeter meter;
    std::unique_ptr<LapMeter> laps;
    QElapsedTimer clock;
    clock.start();
    const bool ended = under.runFirstCheck(600000, [&] {
        if (shown)
            under.window().popTaskOptionsClick(nullptr);
        laps = std::make_unique<LapMeter>(under.window().lstHeaders->model(), lap);
        laps->start();
        if (measureTicks)
            meter.start();
    });
    const double seconds = clock.nsecsElapsed() / 1e9;
    meter.stop();

    for (const QString& box : under.errorBoxes())
        std::fprintf(stderr, "error box: %s\n", qPrintable(box));
    if (!ended) {
        std::fprintf(stderr, "the check did not end\n");
        return 1;
    }
    std::printf("messages=%d wall_s=%.4f peak_rss_kb=%ld", under.window().lstHeaders->count(),
                seconds, nuv::bench::peakResidentKilobytes());
    if (measureTicks)
        std::printf(" ticks=%d max_tick_gap_ms=%.2f", meter.ticks(), meter.longestGapMs());
    if (lap > 0) {
        std::printf(" lap_s=");
        for (std::size_t i = 0; i < laps->lapSeconds().size(); ++i)
            std::printf("%s%.3f", i == 0 ? "" : ",", laps->lapSeconds()[i]);
    }
    std::printf("\n");
    return under.errorBoxes().isEmpty() ? 0 : 1;
}
