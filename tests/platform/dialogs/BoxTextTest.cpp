// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/BoxText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Compares the whole result of nuv::boundedBoxText with a table of expected texts. The rows pin
// three bounds: 500 UTF-16 units, 15 lines, and 30 characters in a run without a break, after
// which a zero-width space goes in. Neither that space nor the closing ellipsis counts towards the
// 500.
const QString ellipsis = u"\u2026"_s;
const QString zwsp = u"\u200B"_s;
const QString emoji = u"\U0001F600"_s; // one character, two UTF-16 units
const QString boldA = u"\U0001D400"_s; // a letter of two units, not breakable from the next

// Joins the numbers from 1 to count, with no line end after the last. So 15 lines hold 14 line
// ends, and the expected cut of 16 lines also loses the line end before "16".
QString lines(int count, const QString& lineEnd)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QString::number(i);
    return list.join(lineEnd);
}

TEST(BoxText, BoundsLengthAndLinesAndBreaksLongRuns)
{
    const QString words = u"word "_s.repeated(100); // 500 units, a break after each word
    // Around the 500 units: a pair after 499 would fill units 500 and 501, so it goes whole, while
    // after 498 it ends at 500 and stays. 62 tabs at eight each and "abcd" make 496 + 4 = 500,
    // leaving no room for another tab. The 5,000 letters are cut to 16 runs of 30 and one of 20.
    // Runs count characters, not units: 31 bold letters are 62 units, yet the break comes after
    // the 30th.
    const struct
    {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"ordinary text unchanged", u"5 - Refused(-ERR [AUTH] Authentication failed.)"_s,
         u"5 - Refused(-ERR [AUTH] Authentication failed.)"_s},
        {"entries on lines of their own unchanged", u"7 - Lost(A)\r(B)\n(C)"_s,
         u"7 - Lost(A)\r(B)\n(C)"_s},
        {"empty", u""_s, u""_s},
        {"as long as the bound", words, words},
        {"one over the bound", words + u'x', words + ellipsis},
        {"pair across the bound dropped whole", words.first(499) + emoji + u"tail"_s,
         words.first(499) + ellipsis},
        {"pair ending at the bound kept", words.first(498) + emoji + u"tail"_s,
         words.first(498) + emoji + ellipsis},
        {"combining mark kept with its letter", words.first(499) + u"e\u0301"_s,
         words.first(499) + ellipsis},
        {"a tab counts eight", u"\t"_s.repeated(62) + u"abcd"_s + u"\t"_s,
         u"\t"_s.repeated(62) + u"abcd"_s + ellipsis},
        {"as many lines as the bound", lines(15, u"\n"_s), lines(15, u"\n"_s)},
        {"one line too many", lines(16, u"\n"_s), lines(15, u"\n"_s) + ellipsis},
        {"CR LF is one line end", lines(15, u"\r\n"_s), lines(15, u"\r\n"_s)},
        {"cut before a CR LF", lines(16, u"\r\n"_s), lines(15, u"\r\n"_s) + ellipsis},
        {"line separators count", lines(600, u"\u2028"_s), lines(15, u"\u2028"_s) + ellipsis},
        {"run as long as allowed", QString(30, u'x'), QString(30, u'x')},
        {"run one longer", QString(31, u'x'), QString(30, u'x') + zwsp + u'x'},
        {"runs between spaces counted apart", QString(30, u'x') + u' ' + QString(30, u'y'),
         QString(30, u'x') + u' ' + QString(30, u'y')},
        {"break after whole characters", boldA.repeated(31), boldA.repeated(30) + zwsp + boldA},
        {"emoji may break between each other", emoji.repeated(40), emoji.repeated(40)},
        {"cut word broken every run", QString(5000, u'x'),
         (QString(30, u'x') + zwsp).repeated(16) + QString(20, u'x') + ellipsis},
    };
    // A failed row does not stop the loop, so the name in the message tells which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(nuv::boundedBoxText(c.text), c.shown) << c.name;
}

} // namespace
