// SPDX-License-Identifier: GPL-3.0-or-later
// Header lines whose characters come from a taller face than the list's own (emoji, CJK) do
// not reach into each other: every line is as high as the tallest needs, until the next check.
#include "mail/LineHeight.h"
#include "WindowHarness.h"
#include "app/WindowFonts.h"

#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString emoji = u"Party \U0001F389 tonight"_s;

// The window's own face at 96 dpi, which the emoji face's descent goes below.
QFont windowFace()
{
    loadWindowFonts();
    return QFont(u"MS Sans Serif"_s, 8);
}

bool facesInstalled()
{
    return QFontInfo(windowFace()).family() == u"MS Sans Serif"_s &&
           QRawFont::fromFont(QFont(u"Noto Color Emoji"_s)).supportsCharacter(0x1F389);
}

// The faces are installed with the test packages: where the test script says every service is
// there, a missing face fails the test rather than skipping it.
#define NUV_NEEDS_FACES()                                                                          \
    do {                                                                                           \
        if (!facesInstalled()) {                                                                   \
            if (qEnvironmentVariable("NUV_TEST_SERVICES") == u"1"_s)                               \
                FAIL() << "the window's face (fonts-wine) or the emoji face is missing";           \
            GTEST_SKIP() << "the window's face (fonts-wine) or the emoji face "                    \
                            "(fonts-noto-color-emoji) is missing";                                 \
        }                                                                                          \
    } while (false)

ScriptedPop3::Message message(const QString& subject)
{
    return {{{u"Subject"_s, subject}}};
}

} // namespace

TEST(LineHeight, OnlyALineWithCharactersFromAnotherFaceNeedsItsOwnHeight)
{
    NUV_NEEDS_FACES();
    const QFont font = windowFace();
    EXPECT_EQ(lineHeightFor(font, u"Plain subject - Sender Unknown"_s), 0);
    EXPECT_GT(lineHeightFor(font, emoji), headerLineHeight);
}

TEST(LineHeight, TheListsLinesGrowToTheTallestAndTheNextCheckStartsAtTheLayoutsHeight)
{
    NUV_NEEDS_FACES();
    WindowHarness harness;
    harness.writeSettings("[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                          "Password=secret\nSound=None\n");
    harness.pop().mailbox = {message(u"first"_s), message(emoji), message(u"last"_s)};
    TfrmPOP3& window = harness.start();
    ASSERT_EQ(QFontInfo(window.lstHeaders->font()).family(), u"MS Sans Serif"_s);
    drainEvents();
    ASSERT_EQ(window.lstHeaders->count(), 3);

    const int tallest = lineHeightFor(window.lstHeaders->font(), emoji);
    EXPECT_EQ(window.lstHeaders->ItemHeight(), std::max(headerLineHeight, tallest));
    EXPECT_GT(window.lstHeaders->ItemHeight(), headerLineHeight);
    // Lines follow each other by that height.
    const QRect second = window.lstHeaders->visualRect(window.lstHeaders->model()->index(1, 0));
    const QRect third = window.lstHeaders->visualRect(window.lstHeaders->model()->index(2, 0));
    EXPECT_EQ(third.top() - second.top(), window.lstHeaders->ItemHeight());

    harness.pop().mailbox = {message(u"plain"_s)};
    window.popTaskCheckeMail->trigger();
    drainEvents();
    EXPECT_EQ(window.lstHeaders->ItemHeight(), headerLineHeight);
}
