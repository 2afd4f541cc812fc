// SPDX-License-Identifier: GPL-3.0-or-later
// Lets the real main window finish its first check of a mailbox, then, with no check due and
// nothing to animate, counts over a period how often the process wakes up and how much CPU
// time it uses. Wake-ups are counted twice: the times the GUI thread's event loop returned
// from waiting, and the context switches of every thread of the process. The objects whose
// timers fired are listed, so a wake-up can be traced to its source.
//
//   nuv_bench_idle SECONDS SERVER USER PASSWORD [CA.pem]
#include "app/RunFirst.h"
#include "app/WindowFonts.h"
#include "bench/window/WindowUnderTest.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

using namespace nuv;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Voluntary and involuntary context switches summed over the threads alive now.
long long contextSwitchesOfAllThreads()
{
    long long total = 0;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + u'/' + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

// Counts the timer events of the GUI thread by receiver, named by class, object name and
// parent's class.
class TimerEventCounter : public QObject
{
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            QString name = QString::fromLatin1(receiver->metaObject()->className());
            if (!receiver->objectName().isEmpty())
                name += u'"' + receiver->objectName() + u'"';
            if (QObject* parent = receiver->parent())
                name +=
                    QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className());
            ++m_counts[name];
        }
        return false;
    }

    QString summary() const
    {
        QStringList parts;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            parts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
    }

private:
    QMap<QString, int> m_counts;
};

} // namespace

int main(int argc, char** argv)
{
    RunFirst();
    QApplication app(argc, argv);
    loadWindowFonts();
    const QStringList args = app.arguments().mid(1);
    bool isNumber = false;
    const double period = args.value(0).toDouble(&isNumber);
    if (args.size() < 4 || !isNumber || period <= 0) {
        std::fprintf(stderr, "usage: nuv_bench_idle SECONDS SERVER USER PASSWORD [CA.pem]\n");
        return 2;
    }

    WindowUnderTest under(accountFromArguments(args.mid(1)));
    const bool ended = under.runFirstCheck(60000);
    for (const QString& box : under.errorBoxes())
        std::fprintf(stderr, "error box: %s\n", qPrintable(box));
    if (!ended || !under.errorBoxes().isEmpty()) {
        std::fprintf(stderr, "the first check did not end cleanly\n");
        return 1;
    }
    if (under.window().tmrImage->Enabled() || under.window().lstHeaders->count() != 0) {
        std::fprintf(stderr, "the mailbox is not empty: the window animates\n");
        return 1;
    }

    TimerEventCounter timerEvents;
    app.installEventFilter(&timerEvents);
    long long loopWakeUps = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                     [&] { ++loopWakeUps; });
    // The period's own end is one wake-up of ours, taken off below.
    QTimer::singleShot(qRound(period * 1000), Qt::PreciseTimer, &app, &QApplication::quit);
    const long long switchesBefore = contextSwitchesOfAllThreads();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    app.exec();
    const double elapsed = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const long long switches = contextSwitchesOfAllThreads() - switchesBefore;
    loopWakeUps = std::max(0LL, loopWakeUps - 1);

    std::printf("period_s=%.2f loop_wakeups=%lld loop_wakeups_per_s=%.3f "
                "thread_switches=%lld cpu_ms=%.2f\n",
                elapsed, loopWakeUps, loopWakeUps / elapsed, switches, cpu * 1000);
    std::printf("timers: %s\n", qPrintable(timerEvents.summary()));
    return 0;
}
