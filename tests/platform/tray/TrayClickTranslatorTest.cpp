// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/TrayClickTranslator.h"
#include "platform/tray/NotifyIconData.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nuv;

namespace {

// Table-driven check that a sequence of timed tray activations turns into the expected Windows
// mouse messages. Each case feeds its activations in order to one translator and compares the
// collected results with the expected list. The order matters because what a Trigger becomes
// depends on the activations before it.
constexpr int interval = 400;

struct Activation
{
    QSystemTrayIcon::ActivationReason reason;
    // Handed to the translator along with the reason, so the cases cover timing without sleeping.
    qint64 atMs;
};

struct ClickCase
{
    const char* name;
    std::vector<Activation> activations;
    // One message per activation, in the same order; a list of another length fails the
    // comparison.
    std::vector<quint32> expected;
};

constexpr auto Trigger = QSystemTrayIcon::Trigger;
constexpr auto DoubleClick = QSystemTrayIcon::DoubleClick;
constexpr auto Context = QSystemTrayIcon::Context;
constexpr auto MiddleClick = QSystemTrayIcon::MiddleClick;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClickCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrayClicks : public ::testing::TestWithParam<ClickCase>
{
};

} // namespace

TEST_P(TrayClicks, BecomeTheCallbackMouseMessages)
{
    const ClickCase& c = GetParam();
    // Built afresh for each case, so a half-finished pair cannot leak into the next one.
    TrayClickTranslator clicks(interval);
    std::vector<quint32> got;
    for (const Activation& a : c.activations)
        got.push_back(clicks.mouseMessage(a.reason, a.atMs));
    EXPECT_EQ(got, c.expected);
}

// A gap equal to the interval no longer pairs: Triggers at 1000 and 1400 give two single presses,
// while 1000 and 1200 give a press and a double click. A completed pair is used up, so with
// Triggers at 1000, 1150 and 1300 the third is a new press although only 150 ms passed. The names
// become part of the test names and must be unique, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TrayClicks,
    ::testing::Values(ClickCase{"SingleClick", {{Trigger, 1000}}, {WM_LBUTTONDOWN}},
                      ClickCase{"XEmbedDoubleClick",
                                {{Trigger, 1000}, {DoubleClick, 1150}},
                                {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
                      ClickCase{"XEmbedDoubleClickThenClick",
                                {{Trigger, 1000}, {DoubleClick, 1150}, {Trigger, 1300}},
                                {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
                      ClickCase{"SniDoubleClick",
                                {{Trigger, 1000}, {Trigger, 1200}},
                                {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
                      ClickCase{"SniClicksApart",
                                {{Trigger, 1000}, {Trigger, 1000 + interval}},
                                {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
                      ClickCase{"ThreeQuickTriggers",
                                {{Trigger, 1000}, {Trigger, 1150}, {Trigger, 1300}},
                                {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
                      ClickCase{
                          "FourQuickTriggersAreTwoDoubleClicks",
                          {{Trigger, 1000}, {Trigger, 1100}, {Trigger, 1200}, {Trigger, 1300}},
                          {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
                      ClickCase{"RightPress", {{Context, 1000}}, {WM_RBUTTONDOWN}},
                      ClickCase{"RightPressBreaksAPair",
                                {{Trigger, 1000}, {Context, 1100}, {Trigger, 1200}},
                                {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDOWN}},
                      ClickCase{"MiddleClick", {{MiddleClick, 1000}}, {WM_MBUTTONDOWN}},
                      ClickCase{"Unknown", {{QSystemTrayIcon::Unknown, 1000}}, {WM_MOUSEMOVE}}),
    [](const auto& info) { return std::string(info.param.name); });
