// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/TurningWait.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Long enough for any loaded machine: only a failing test waits this long.
constexpr auto patience = 10s;

// Work that can end only once this thread's event loop has handled a timer: with a wait that
// did not turn the loop, it would give up and report false.
class ReleasedByTheLoop
{
public:
    explicit ReleasedByTheLoop(int afterMs = 0)
    {
        QTimer::singleShot(afterMs, [this] { m_released.release(); });
    }
    bool wait() { return m_released.try_acquire_for(patience); }

private:
    std::binary_semaphore m_released{0};
};

TEST(TurningWait, WorkRunsOnAnotherThreadWhileTheLoopHandlesEvents)
{
    ReleasedByTheLoop timer;
    bool posted = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);

    const auto [released, worker] = nuv::waitTurning([&] {
        return std::pair{timer.wait(), std::this_thread::get_id()};
    });
    EXPECT_TRUE(released);
    EXPECT_TRUE(posted);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(TurningWait, WhatTheWorkThrowsIsThrownHere)
{
    EXPECT_THROW(nuv::waitTurning([] { throw std::runtime_error("refused"); }), std::runtime_error);
}

TEST(TurningWait, OffTheApplicationsThreadWorkRunsInPlace)
{
    std::thread::id caller;
    std::thread::id worker;
    std::thread([&] {
        caller = std::this_thread::get_id();
        worker = nuv::waitTurning([] { return std::this_thread::get_id(); });
    }).join();
    EXPECT_EQ(worker, caller);
}

// A handler that runs during a wait starts a second one, whose work ends after the first
// one's: each wait returns its own work's result, the inner one first, once its work is done.
TEST(TurningWait, ANestedWaitReturnsOnlyOnceItsOwnWorkIsDone)
{
    std::binary_semaphore innerStarted{0};
    std::optional<int> inner;
    QTimer::singleShot(0, [&] {
        ReleasedByTheLoop later(50);
        inner = nuv::waitTurning([&] {
            innerStarted.release();
            return later.wait() ? 2 : -2;
        });
    });
    const int outer =
        nuv::waitTurning([&] { return innerStarted.try_acquire_for(patience) ? 1 : -1; });
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(outer, 1);
}

// Close in the tray menu calls QCoreApplication::exit(), which ends every running loop and
// makes new ones return at once: a wait still returns only with its work done, and the
// application's loop still ends with the code given.
enum class ExitComes
{
    DuringTheWait,
    BeforeTheWait,
};

void PrintTo(ExitComes when, std::ostream* out)
{
    *out << (when == ExitComes::DuringTheWait ? "during the wait" : "before the wait");
}

class TurningWaitAndExit : public testing::TestWithParam<ExitComes>
{
};

TEST_P(TurningWaitAndExit, TheWaitEndsWithItsWorkAndTheApplicationStillEnds)
{
    std::optional<bool> released;
    QTimer::singleShot(0, [&] {
        if (GetParam() == ExitComes::BeforeTheWait)
            QCoreApplication::exit(7);
        else
            QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        ReleasedByTheLoop later(50);
        released = nuv::waitTurning([&] { return later.wait(); });
    });
    QTimer backstop;
    backstop.setSingleShot(true);
    QObject::connect(&backstop, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    backstop.start(patience);

    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(released, true);
}

INSTANTIATE_TEST_SUITE_P(Exits, TurningWaitAndExit,
                         testing::Values(ExitComes::DuringTheWait, ExitComes::BeforeTheWait),
                         [](const auto& info) {
                             return info.param == ExitComes::DuringTheWait ? "DuringTheWait"
                                                                           : "BeforeTheWait";
                         });

} // namespace
