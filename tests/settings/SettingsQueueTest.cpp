// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsQueue.h"
#include "TurnUntil.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace nuv;
using namespace nuv::test;

// An access asked for while another waits in a nested loop runs after it, from the event
// loop, and those asked meanwhile run in the order asked.
TEST(SettingsQueue, AccessesRunOneAtATimeInTheOrderAsked)
{
    SettingsQueue queue;
    QStringList order;
    queue.inTurn([&] {
        order << "read begins";
        queue.inTurn([&] { order << "save"; });
        queue.inTurn([&] { order << "close"; });
        // The password prompt's nested loop.
        QEventLoop prompt;
        QTimer::singleShot(20, &prompt, &QEventLoop::quit);
        prompt.exec();
        order << "read ends";
    });
    EXPECT_EQ(order, QStringList({"read begins", "read ends"}))
        << "a waiting access never runs inside the one that ended";
    ASSERT_TRUE(turnUntil([&] { return order.size() == 4; }, 5000));
    EXPECT_EQ(order, QStringList({"read begins", "read ends", "save", "close"}));
}

// An access that fails still gives the next its turn.
TEST(SettingsQueue, AFailedAccessEndsItsTurn)
{
    SettingsQueue queue;
    bool ran = false;
    EXPECT_THROW(queue.inTurn([&] {
        queue.inTurn([&] { ran = true; });
        throw std::runtime_error("unable to write");
    }),
                 std::runtime_error);
    EXPECT_TRUE(turnUntil([&] { return ran; }, 5000));
}
