// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/ResponseReader.h"

#include <gtest/gtest.h>

using nuv::pop3::ResponseReader;
using Result = ResponseReader::Result;

namespace {

// Feeds a status line and a multi-line response in pieces of the given size and collects
// the status line and the unstuffed contents.
struct Collected
{
    QByteArray status;
    QByteArray contents;
    // Stays false when the input runs out before the terminator.
    bool ended = false;
};

// Plays the network: appends one piece at a time and reads after each, first the status line, then
// the contents. Reading so early shows whether the reader holds back an undecided line end or dot
// until more bytes come.
Collected readInPieces(const QByteArray& input, qsizetype piece)
{
    ResponseReader reader;
    Collected out;
    bool haveStatus = false;
    // Feeding stops at the terminator; mid() shortens the last piece when fewer bytes remain.
    for (qsizetype i = 0; i < input.size() && !out.ended; i += piece) {
        reader.append(input.mid(i, piece));
        if (!haveStatus) {
            // No whole status line yet, so the next piece is needed. Once it is there, the same
            // round goes on to the contents, which may have arrived in the same piece.
            if (reader.readLine(out.status, 512) != Result::Line)
                continue;
            haveStatus = true;
            // Called once, between the status line and the first contents, so that a dot right
            // after the status line counts as being at a line start.
            reader.beginMultiLine();
        }
        QByteArray data;
        out.ended = reader.readMultiLineData(data) == Result::End;
        // Added on End too, since one piece can carry both the last contents and the terminator.
        out.contents += data;
    }
    return out;
}

struct MultiLineCase
{
    const char* name;
    QByteArray input;
    QByteArray contents;
    bool ends;
};

// At a line start one dot is removed: "..hidden" gives ".hidden" and "..." gives "..". A dot alone
// on its line ends the response, and a dot later in a line is left as it is.
const MultiLineCase multiLineCases[] = {
    {"empty", "+OK\r\n.\r\n", "", true},
    {"plain", "+OK\r\nline 1\r\nline 2\r\n.\r\n", "line 1\r\nline 2\r\n", true},
    {"stuffed dots", "+OK\r\n..hidden\r\n...\r\na.b\r\n.\r\n", ".hidden\r\n..\r\na.b\r\n", true},
    {"dot not at line start", "+OK\r\nx.\r\n\r\n.\r\n", "x.\r\n\r\n", true},
    {"bare line feeds", "+OK\nline\n..x\n.\n", "line\n.x\n", true},
    {"dot then text is not the end", "+OK\r\n.x\r\n.\r\n", "x\r\n", true},
    {"unterminated", "+OK\r\nline\r\n.", "line\r\n", false},
    {"dot CR without LF waits", "+OK\r\nline\r\n.\r", "line\r\n", false},
    {"text after the terminator stays", "+OK\r\nA\r\n.\r\n+OK next\r\n", "A\r\n", true},
};

void PrintTo(const MultiLineCase& c, std::ostream* out)
{
    *out << c.name;
}

class MultiLineTest : public ::testing::TestWithParam<MultiLineCase>
{
};

TEST_P(MultiLineTest, UnstuffsAndFindsTheTerminatorWhateverThePieces)
{
    const MultiLineCase& c = GetParam();
    // Size 1 splits every CR from its LF and every dot from what follows; the full size delivers
    // everything at once. The results must be the same.
    for (qsizetype piece :
         {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), c.input.size()}) {
        const Collected got = readInPieces(c.input, piece);
        EXPECT_EQ(got.status, "+OK") << c.name << " piece " << piece;
        EXPECT_EQ(got.contents, c.contents) << c.name << " piece " << piece;
        EXPECT_EQ(got.ended, c.ends) << c.name << " piece " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MultiLineTest, ::testing::ValuesIn(multiLineCases),
                         [](const auto& info) {
                             // Test names may not contain blanks, so "stuffed dots" becomes
                             // "stuffed_dots".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Bytes behind the terminator stay in the buffer, where the next readLine() finds them as a status
// line.
TEST(ResponseReaderTest, TextAfterTheTerminatorIsTheNextResponse)
{
    ResponseReader reader;
    reader.append("A\r\n.\r\n+OK next\r\n");
    QByteArray data;
    ASSERT_EQ(reader.readMultiLineData(data), Result::End);
    QByteArray line;
    ASSERT_EQ(reader.readLine(line, 100), Result::Line);
    EXPECT_EQ(line, "+OK next");
}

// The bound counts the text without its line end: ten characters and a CR still fit a bound of 10,
// and the LF completes the line. Twelve characters are too long even with no line end in sight, as
// are eleven with one.
TEST(ResponseReaderTest, LineLongerThanTheBoundIsTooLongEvenBeforeItEnds)
{
    ResponseReader reader;
    QByteArray line;
    reader.append(QByteArray(10, 'x') + "\r");
    EXPECT_EQ(reader.readLine(line, 10), Result::NeedMore);
    reader.append("\n");
    EXPECT_EQ(reader.readLine(line, 10), Result::Line);
    EXPECT_EQ(line, QByteArray(10, 'x'));

    reader.append(QByteArray(12, 'y'));
    EXPECT_EQ(reader.readLine(line, 10), Result::TooLong);
    // Drops the unread y characters, which would otherwise stand in front of the next line and
    // make it too long by themselves.
    reader.clear();
    reader.append(QByteArray(11, 'z') + "\r\n");
    EXPECT_EQ(reader.readLine(line, 10), Result::TooLong);
}

// Unlike readMultiLineData(), this hands out one line per call without its line end, and reports
// the terminator as End.
TEST(ResponseReaderTest, MultiLineLinesAreUnstuffedAndEndAtTheTerminator)
{
    ResponseReader reader;
    reader.append("Subject: a\r\n..dot\r\n.\r\n");
    QByteArray line;
    ASSERT_EQ(reader.readMultiLineLine(line, 100), Result::Line);
    EXPECT_EQ(line, "Subject: a");
    ASSERT_EQ(reader.readMultiLineLine(line, 100), Result::Line);
    EXPECT_EQ(line, ".dot");
    EXPECT_EQ(reader.readMultiLineLine(line, 100), Result::End);
}

} // namespace
