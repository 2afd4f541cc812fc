// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniTestFiles.h"
#include "platform/ini/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pins down what ReadString makes of a file's raw bytes: how it finds the section and key, what it
// strips from the value and when it gives the default back. Most cases are rows of one table, each
// written to a new temporary file and read once through a new IniFile. Separate tests cover an
// absent file and values too long for one read. Nothing here is written through IniFile, so the
// reader is judged apart from the writer.
struct ReadCase
{
    const char* name;
    QByteArray file;
    QString section;
    QString key;
    QString expected; // "<default>" when the default comes back
};

// Serves both as the default passed in and as the result expected where nothing is found. No row
// has it as a value in its file, so an absent key stays distinct from one that is present but
// empty.
const QString Default = QStringLiteral("<default>");

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class IniRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P(IniRead, GivesValueOrDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    writeBytes(path, GetParam().file);
    EXPECT_EQ(nuv::IniFile(path).ReadString(GetParam().section, GetParam().key, Default),
              GetParam().expected);
}

// Not text: NUL bytes, invalid UTF-8, names and brackets broken up by NULs.
constexpr char GarbageBytes[] = "\x00\xff\xfe\x01[\x00POP3Client]\x00\nServer\x00=x\x9c\x00\r\x00";
// The length is passed because the bytes begin with a NUL: from the pointer alone QByteArray would
// stop there and be empty. The - 1 leaves out the terminator that ends the string literal.
const QByteArray Garbage(GarbageBytes, sizeof GarbageBytes - 1);

// Blanks go before quotes: from "  a b " with blanks outside the quotes, the outer blanks are
// trimmed first, then the pair is dropped and the inner blanks stay. Only one pair goes, so "a"b"
// gives a"b, and both ends must be the same quote. Names match without case, so Server and server
// are one key and the first, a, wins over b and over the c of the repeated section.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        ReadCase{"NoSection", "[Other]\nServer=host\n", "POP3Client", "Server", Default},
        ReadCase{"NoKey", "[POP3Client]\nUser=me\n", "POP3Client", "Server", Default},
        ReadCase{"KeyBeforeAnySection", "Server=host\n[POP3Client]\n", "POP3Client", "Server",
                 Default},
        ReadCase{"KeyOfTheNextSection", "[POP3Client]\n[Other]\nServer=x\n", "POP3Client", "Server",
                 Default},
        ReadCase{"MixedCaseNames", "[pop3CLIENT]\nsErVeR=host\n", "POP3Client", "SERVER", "host"},
        ReadCase{"PresentButEmpty", "[POP3Client]\nServer=\n", "POP3Client", "Server", ""},
        ReadCase{"FirstSectionAndKeyCount",
                 "[POP3Client]\nServer=a\nserver=b\n[POP3Client]\n"
                 "Server=c\n",
                 "POP3Client", "Server", "a"},
        ReadCase{"ValueKeepsInnerEquals", "[POP3Client]\nServer=a=b\n", "POP3Client", "Server",
                 "a=b"},
        ReadCase{"Crlf", "[POP3Client]\r\nServer=host\r\nUser=me\r\n", "POP3Client", "Server",
                 "host"},
        ReadCase{"NoFinalNewline", "[POP3Client]\nServer=host", "POP3Client", "Server", "host"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[POP3Client]\nServer=host\n", "POP3Client", "Server",
                 "host"},
        ReadCase{"Utf8Value", "[POP3Client]\nServer=m\xC3\xBCnchen \xE2\x9C\x93\n", "POP3Client",
                 "Server", QString::fromUtf8("m\xC3\xBCnchen \xE2\x9C\x93")},
        ReadCase{"BlanksAroundNamesAndValue", " [ POP3Client ] \n\t Server \t=  my host \t\n",
                 "POP3Client", "Server", "my host"},
        ReadCase{"DoubleQuotesDropped", "[POP3Client]\nServer = \"  a b \"  \n", "POP3Client",
                 "Server", "  a b "},
        ReadCase{"SingleQuotesDropped", "[POP3Client]\nServer='a'\n", "POP3Client", "Server", "a"},
        ReadCase{"EmptyQuotes", "[POP3Client]\nServer=\"\"\n", "POP3Client", "Server", ""},
        ReadCase{"UnmatchedQuotesKept", "[POP3Client]\nServer=\"a'\n", "POP3Client", "Server",
                 "\"a'"},
        ReadCase{"LoneQuoteKept", "[POP3Client]\nServer=\"\n", "POP3Client", "Server", "\""},
        ReadCase{"OnlyOuterPairDropped", "[POP3Client]\nServer=\"a\"b\"\n", "POP3Client", "Server",
                 "a\"b"},
        ReadCase{"CommentIsNoKey", "[POP3Client]\n; Server=commented\n", "POP3Client", "Server",
                 Default},
        ReadCase{"BinaryGarbage", Garbage, "POP3Client", "Server", Default},
        ReadCase{"SectionAmidGarbage", Garbage + "\n[POP3Client]\nServer=ok\n" + Garbage,
                 "POP3Client", "Server", "ok"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(IniReadFile, AbsentFileGivesDefault)
{
    QTemporaryDir dir;
    EXPECT_EQ(nuv::IniFile(dir.filePath("pop3c.ini")).ReadString("POP3Client", "Server", "d"), "d");
}

TEST(IniReadFile, LongValueIsCutTo1023Characters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    // 5000 characters with a y at the end: the expected 1023 x show that the value keeps its
    // beginning and loses its tail.
    const QString value = QString(4999, u'x') + u'y';
    writeBytes(path, "[POP3Client]\nServer=" + value.toUtf8() + "\n");
    EXPECT_EQ(nuv::IniFile(path).ReadString("POP3Client", "Server", {}), QString(1023, u'x'));
}

TEST(IniReadFile, CutNeverSplitsACharacterOutsideTheBasicPlane)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    // The last character takes two UTF-16 units, so the value is 1022 + 2 = 1024 units long. A
    // plain cut at 1023 would keep half of the pair; the reader has to stop at 1022 instead.
    const QString value = QString(1022, u'x') + QString::fromUtf8("\xF0\x9F\x99\x82");
    writeBytes(path, "[POP3Client]\nServer=" + value.toUtf8() + "\n");
    EXPECT_EQ(nuv::IniFile(path).ReadString("POP3Client", "Server", {}), QString(1022, u'x'));
}

} // namespace
