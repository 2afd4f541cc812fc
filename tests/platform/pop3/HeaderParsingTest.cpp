// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/EncodedWords.h"
#include "platform/pop3/HeaderBlockParser.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;
using namespace Qt::Literals::StringLiterals;

namespace {

struct DecodeCase
{
    const char* raw;
    const char* text; // UTF-8
};

// The bytes of adjacent words have to be joined before the charset is applied. In the row split
// between =C3 and =A9, neither byte is valid UTF-8 alone, yet C3 A9 is "é". A lone =FF has no
// partner that could complete it, so that word stays as received.
const DecodeCase decodeCases[] = {
    {"plain text", "plain text"},
    {"=?UTF-8?B?R3LDvMOfZQ==?=", "Grüße"},
    {"=?iso-8859-1?q?Caf=E9_cr=E8me?=", "Café crème"},
    {"=?ISO-8859-2?Q?=A9koda?=", "Škoda"},
    {"=?windows-1252?Q?=80uro?=", "€uro"},
    {"=?KOI8-R?B?8NLJ18XU?=", "Привет"},
    {"=?utf-8*en?Q?lang?=", "lang"},
    {"Re: =?UTF-8?Q?caf=C3=A9?= ok", "Re: café ok"},
    // Adjacent words are joined; a character split between them survives.
    {"=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "ab"},
    {"=?UTF-8?Q?=C3?=\t =?UTF-8?Q?=A9?=", "é"},
    {"=?UTF-8?Q?a?= =?ISO-8859-1?Q?=E9?=", "aé"},
    {"=?UTF-8?Q?a?= and =?UTF-8?Q?b?=", "a and b"},
    // Undecodable words stay as received.
    {"=?x-unknown?Q?abc?=", "=?x-unknown?Q?abc?="},
    {"=?UTF-8?B?not*base64?=", "=?UTF-8?B?not*base64?="},
    {"=?UTF-8?Q?bad=ZZhex?=", "=?UTF-8?Q?bad=ZZhex?="},
    {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
    {"=?UTF-8?Q?=FF?=", "=?UTF-8?Q?=FF?="},
    {"=?UTF-8?Q?no end", "=?UTF-8?Q?no end"},
    {"=?UTF-8?Q?with space?=", "=?UTF-8?Q?with space?="},
    // Raw 8-bit: UTF-8 when valid, else Latin-1.
    {"caf\xC3\xA9", "café"},
    {"caf\xE9", "café"},
};

TEST(EncodedWordsTest, DecodesHeaderValues)
{
    for (const DecodeCase& c : decodeCases)
        EXPECT_EQ(decodeHeaderValue(c.raw), QString::fromUtf8(c.text)) << c.raw;
}

// Words that run on into later candidates: each candidate is tried once, a word that cannot
// be decoded stays as received, and a later whole word is still decoded. The long forms are
// the shapes that made the decoder search ahead from every "=?".
TEST(EncodedWordsTest, DecodesWordsAfterRunOnCandidates)
{
    // In the first row the text of the first candidate runs to "a=" and the next "?" is followed
    // by "u", not "=", so it is no word. Its "=?utf-8?q?a" stays and the second word gives "b".
    // The repeated rows grow this to about 220,000 bytes, where a scan to the end from each of
    // 20,000 candidates would cost some two billion steps.
    const struct
    {
        QByteArray raw;
        QString text;
    } cases[] = {
        {"=?utf-8?q?a=?utf-8?q?b?=", "=?utf-8?q?ab"},
        {"=?utf-8?b?QUJD=?utf-8?b?REVG?=", "=?utf-8?b?QUJDDEF"},
        {"=?=?utf-8?q?x?=", "=?x"},
        {"=?utf-8?q?=?utf-8?q?=C3=A9?=", "=?utf-8?q?é"},
        {QByteArray("=?utf-8?q?a").repeated(20000) + "=?utf-8?q?b?= end",
         QString("=?utf-8?q?a").repeated(20000) + "b end"},
        {QByteArray("=?utf-8?b?QUJD").repeated(15000) + " =?utf-8?b?REVG?=",
         QString("=?utf-8?b?QUJD").repeated(15000) + " DEF"},
        {QByteArray("=?").repeated(100000), QString("=?").repeated(100000)},
        // Words in unknown charsets stay as received, without the space between them.
        {QByteArray("=?a?q?x?= =?b?q?y?= ").repeated(10000),
         QString("=?a?q?x?==?b?q?y?=").repeated(10000) + " "},
        {QByteArray("=?koi8-r?q?a?= =?iso-8859-2?q?b?= ").repeated(5000) + "=?utf-8?q?c?=",
         QString("ab").repeated(5000) + "c"},
    };
    // The label is cut to 60 bytes because the long rows would swamp the message.
    for (const auto& c : cases)
        EXPECT_EQ(decodeHeaderValue(c.raw), c.text) << c.raw.left(60).constData();
}

// Feeds lines until one gives a result other than Added; lines after that one are not passed on.
// expectedLast is therefore the result of the line that stopped the feeding, or Added if none did.
QList<DocHeader> parseBlock(const QList<QByteArray>& lines, HeaderBlockParser::Result expectedLast,
                            HeaderBlockParser::Limits limits = {})
{
    HeaderBlockParser parser(limits);
    HeaderBlockParser::Result result = HeaderBlockParser::Result::Added;
    for (const QByteArray& line : lines) {
        result = parser.addLine(line);
        if (result != HeaderBlockParser::Result::Added)
            break;
    }
    EXPECT_EQ(int(result), int(expectedLast));
    // finish() is called after a refusal as well, so headers completed before the refused line are
    // still returned: "A: 1" followed by "no colon here" gives one header.
    return parser.finish();
}

TEST(HeaderBlockParserTest, UnfoldsKeepsNamesAndDecodesValues)
{
    const auto headers = parseBlock({"Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=", " aus Berlin",
                                     "from: Alice <a@example.org>",
                                     "X-Empty:", "Old-Style : value  ", "\tcontinued", ""},
                                    HeaderBlockParser::Result::EndOfHeaders);
    ASSERT_EQ(headers.size(), 4);
    EXPECT_EQ(headers[0].Name, "Subject");
    EXPECT_EQ(headers[0].Value, QString::fromUtf8("Grüße aus Berlin"));
    EXPECT_EQ(headers[1].Name, "from");
    EXPECT_EQ(headers[1].Value, "Alice <a@example.org>");
    EXPECT_EQ(headers[2].Name, "X-Empty");
    EXPECT_EQ(headers[2].Value, "");
    EXPECT_EQ(headers[3].Name, "Old-Style");
    // The tab of the folded line is a control, shown as a space.
    EXPECT_EQ(headers[3].Value, "value   continued");
}

// Whatever an encoded word holds, a value is one line of text that cannot reorder what is
// shown after it.
TEST(HeaderBlockParserTest, ValuesLoseControlsAndBidiEmbeddingOverrideAndIsolates)
{
    const struct
    {
        QByteArray raw;
        QString value;
    } cases[] = {
        {"=?UTF-8?Q?Hello=0D=0AFrom:_forged?=", u"Hello  From: forged"_s},
        {"=?UTF-8?Q?a=00b=1Bc=7Fd=C2=85e=C2=9Bf?=", u"a b c d e f"_s},
        {"=?UTF-8?Q?line=E2=80=A8paragraph=E2=80=A9end?=", u"line paragraph end"_s},
        // RLO reverses what follows it; RLE, LRE, PDF, LRO and the four isolates go too.
        {"=?UTF-8?Q?=E2=80=AEevil?=", u"evil"_s},
        {"=?UTF-8?B?4oCq4oCr4oCs4oCtYeKBpuKBp+KBqOKBqWI=?=", u"ab"_s},
        // The marks reorder nothing beyond themselves, and right-to-left text is text.
        {"=?UTF-8?Q?=E2=80=8F=D7=A9=D7=9C=D7=95=D7=9D?=", u"\u200F\u05E9\u05DC\u05D5\u05DD"_s},
        {"caf\xC3\xA9\x01", u"caf\u00E9 "_s},
    };
    for (const auto& c : cases) {
        const auto headers =
            parseBlock({"Subject: " + c.raw, ""}, HeaderBlockParser::Result::EndOfHeaders);
        ASSERT_EQ(headers.size(), 1) << c.raw.constData();
        EXPECT_EQ(headers[0].Value, c.value) << c.raw.constData();
    }
}

TEST(HeaderBlockParserTest, LineThatIsNoHeaderStartsTheBody)
{
    EXPECT_TRUE(parseBlock({"Just a body line"}, HeaderBlockParser::Result::NotAHeader).isEmpty());
    // An indented line continues a header only when there is one before it, so as the first line
    // it is not a header.
    EXPECT_TRUE(parseBlock({" indented first"}, HeaderBlockParser::Result::NotAHeader).isEmpty());
    EXPECT_EQ(parseBlock({"A: 1", "no colon here"}, HeaderBlockParser::Result::NotAHeader).size(),
              1);
    EXPECT_TRUE(parseBlock({": no name"}, HeaderBlockParser::Result::NotAHeader).isEmpty());
    // An empty first line is a regular end of an empty block, which callers can tell apart from
    // NotAHeader.
    EXPECT_TRUE(parseBlock({""}, HeaderBlockParser::Result::EndOfHeaders).isEmpty());
}

TEST(HeaderBlockParserTest, EnforcesSizeAndCountBounds)
{
    // The fourth header passes the bound of 3. The folded header has lines of 63 and 61 bytes:
    // each is under 100, but together they make 124, so the size has to be added up across lines.
    const HeaderBlockParser::Limits limits{100, 3};
    parseBlock({"A: 1", "B: 2", "C: 3", "D: 4"}, HeaderBlockParser::Result::TooMany, limits);
    parseBlock({"A: " + QByteArray(60, 'x'), " " + QByteArray(60, 'y')},
               HeaderBlockParser::Result::TooLarge, limits);
}

} // namespace
