// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/NotifyIconData.h"

#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace nuv;

namespace {

// The length is bounded by the field, so a tip without a closing zero is not read past its end.
QByteArray tipBytes(const NotifyIconData& data)
{
    return QByteArray(data.szTip, qstrnlen(data.szTip, sizeof data.szTip));
}

// Checks from the first zero byte to the end of the field, which finds remains of an earlier,
// longer tip. With no zero byte at all the range is empty and the result is true.
bool restIsZero(const NotifyIconData& data)
{
    const qsizetype used = qstrnlen(data.szTip, sizeof data.szTip);
    return std::all_of(data.szTip + used, data.szTip + sizeof data.szTip,
                       [](char c) { return c == 0; });
}

} // namespace

TEST(NotifyIconData, StartsAllZero)
{
    const NotifyIconData data;
    EXPECT_EQ(data.cbSize, 0u);
    EXPECT_EQ(data.hWnd, nullptr);
    EXPECT_EQ(data.uID, 0u);
    EXPECT_EQ(data.uFlags, 0u);
    EXPECT_EQ(data.uCallbackMessage, 0u);
    EXPECT_TRUE(data.hIcon.isNull());
    // Compares the whole field, since a zero first byte alone would also pass with garbage behind
    // it.
    const char zeros[sizeof data.szTip] = {};
    EXPECT_EQ(std::memcmp(data.szTip, zeros, sizeof zeros), 0);
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
struct TipCase
{
    const char* name;
    QString tip;
    QString expected;
};

void PrintTo(const TipCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetTip : public ::testing::TestWithParam<TipCase>
{
};

TEST_P(SetTip, KeepsAtMost63BytesCutOnACharacterBoundary)
{
    const TipCase& c = GetParam();
    NotifyIconData data;
    setTip(data, QString(80, u'x')); // a longer tip before must leave nothing behind
    setTip(data, c.tip);
    EXPECT_EQ(tipBytes(data), c.expected.toUtf8());
    EXPECT_LE(tipBytes(data).size(), 63);
    EXPECT_TRUE(restIsZero(data));
}

// The cases sit around the 63-byte limit in UTF-8. After 61 letters a two-byte é ends at exactly
// 63 and stays; after 62 it would end at 64 and is dropped whole. The three-byte € after 61 and
// the four-byte emoji after 60 would also end at 64. Of 40 two-byte ü, 31 fit in 62 bytes.
INSTANTIATE_TEST_SUITE_P(
    Tips, SetTip,
    ::testing::Values(
        TipCase{"Empty", "", ""}, TipCase{"Idle", "No messages", "No messages"},
        TipCase{"LongestCaption", "You have 4294967295 message(s) waiting",
                "You have 4294967295 message(s) waiting"},
        TipCase{"Exactly63", QString(63, u'a'), QString(63, u'a')},
        TipCase{"AsciiCut", QString(64, u'a'), QString(63, u'a')},
        TipCase{"TwoByteFits", QString(61, u'a') + QStringLiteral("é"),
                QString(61, u'a') + QStringLiteral("é")},
        TipCase{"TwoByteCut", QString(62, u'a') + QStringLiteral("é"), QString(62, u'a')},
        TipCase{"ThreeByteCut", QString(61, u'a') + QStringLiteral("€"), QString(61, u'a')},
        TipCase{"FourByteCut", QString(60, u'a') + QString::fromUtf8("😀"), QString(60, u'a')},
        TipCase{"ManyMultiByte", QString(40, u'ü'), QString(31, u'ü')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TipText, ShowsAsPlainTextWhatLooksLikeMarkup)
{
    for (const QString& tip : {QStringLiteral("<b>bold</b>"), QStringLiteral("a &lt; b"),
                               QStringLiteral("x <br> y & z")}) {
        NotifyIconData data;
        setTip(data, tip);
        const QString shown = tipText(data);
        EXPECT_FALSE(Qt::mightBeRichText(shown)) << shown.toStdString();
        // The shown text may differ from the tip only by word joiners (U+2060), which are
        // invisible and break up what would read as markup.
        EXPECT_EQ(QString(shown).remove(QChar(0x2060)), tip);
    }
}

TEST(TipText, LeavesPlainTextAlone)
{
    NotifyIconData data;
    setTip(data, "You have 3 message(s) waiting");
    // An exact match: no joiner may be added where nothing looks like markup.
    EXPECT_EQ(tipText(data), "You have 3 message(s) waiting");
}
