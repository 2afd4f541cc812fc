// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniTestFiles.h"
#include "platform/core/FrameworkError.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks which section and key names nuv::IniFile accepts for a write, with two parameterized
// suites over one case type. Names in the first suite must make WriteString throw a FrameworkError
// and leave the file's bytes and its folder unchanged. Names in the second must read back, and a
// second write must replace the first one's line instead of adding another. Each case works in a
// temporary directory of its own, so no case sees another's file.
struct NameCase
{
    const char* name;
    QString section;
    QString key;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name and
// not as a dump of the struct's bytes.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

// Half of a surrogate pair has no valid UTF-8 form, so a name holding one could not come back from
// the file as it was given.
const QString LoneSurrogate(QChar(0xD800));
const QString ByteOrderMark(QChar(0xFEFF));

// Names the reader would not find again: a value written under them would read as absent,
// and each further write would add another line.
class IniNameRefused : public testing::TestWithParam<NameCase>
{
};

TEST_P(IniNameRefused, LikeAnyRefusedWriteAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    const QByteArray before = "; mine\n[POP3Client]\nFrequency=5\n";
    writeBytes(path, before);
    nuv::IniFile ini(path);

    try {
        ini.WriteString(GetParam().section, GetParam().key, "10");
        ADD_FAILURE() << "the write went through";
    } catch (const nuv::FrameworkError& error) {
        // The whole message is compared: a refused name gives this one line, with no reason or
        // advice after it.
        EXPECT_EQ(error.message(), "Unable to write to " + path);
    }
    EXPECT_EQ(readBytes(path), before);
    // Hidden files are listed too, so a temporary file left behind by the refused write would show
    // up as a second entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pop3c.ini"});
}

// The reader trims blanks around names, so " padded " written as it stands would be found only as
// "padded". A section "a]b" would put a closing bracket inside its own header, and a line break
// would split the line in two.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniNameRefused,
    testing::Values(NameCase{"KeyWithBlanksAround", "POP3Client", " padded "},
                    NameCase{"KeyWithLeadingTab", "POP3Client", "\tFrequency"},
                    NameCase{"KeyOfBlanksOnly", "POP3Client", "  "},
                    NameCase{"KeyStartingWithBracket", "POP3Client", "[x"},
                    NameCase{"KeyLikeASectionHeader", "POP3Client", "[Other]"},
                    NameCase{"KeyStartingWithByteOrderMark", "POP3Client", ByteOrderMark + "k"},
                    NameCase{"KeyWithLoneSurrogate", "POP3Client", "k" + LoneSurrogate},
                    NameCase{"KeyWithCarriageReturn", "POP3Client", "a\rb"},
                    NameCase{"SectionWithBlanksAround", " POP3Client ", "Frequency"},
                    NameCase{"SectionWithTrailingTab", "POP3Client\t", "Frequency"},
                    NameCase{"SectionWithClosingBracket", "a]b", "Frequency"},
                    NameCase{"SectionWithLineFeed", "a\nb", "Frequency"},
                    NameCase{"SectionWithLoneSurrogate", LoneSurrogate, "Frequency"}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// Everything else reads back, and a second write replaces the first one's line.
class IniNameWritten : public testing::TestWithParam<NameCase>
{
};

TEST_P(IniNameWritten, ReadsBackAndIsReplacedInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    const QString single = dir.filePath("single.ini");
    writeBytes(path, "; mine\n[POP3Client]\nFrequency=5\n");
    writeBytes(single, "; mine\n[POP3Client]\nFrequency=5\n");
    nuv::IniFile ini(path);
    const NameCase& c = GetParam();

    ini.WriteString(c.section, c.key, "first");
    // The default differs from both written values, so a key that is not found cannot pass for one
    // that is.
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), "first");
    ini.WriteString(c.section, c.key, "second");
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), "second");
    EXPECT_EQ(ini.ReadString("POP3Client", "Frequency", "<default>"), "5");
    // This file gets the second value in a single write. If the other file's second write had
    // added a line, the two would differ in the comparison below.
    nuv::IniFile(single).WriteString(c.section, c.key, "second");
    EXPECT_EQ(readBytes(path), readBytes(single));
}

// The literal with the lone "e" is split because a hex escape takes in every hex digit that
// follows: "\x9Fe" would be read as one escape, too large for a char.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniNameWritten,
    testing::Values(NameCase{"Ordinary", "POP3Client", "Server"},
                    NameCase{"InnerSpaces", "POP3 Client", "Last checked at"},
                    NameCase{"InnerTab", "POP3Client", "a\tb"},
                    NameCase{"BracketsInsideAKey", "POP3Client", "a[b]"},
                    NameCase{"SectionStartingWithBracket", "[x", "Server"},
                    NameCase{"EqualsAndSemicolonInASection", "a=b;c", "Server"},
                    NameCase{"KeyStartingWithSemicolon", "POP3Client", ";Server"},
                    NameCase{"EmptyNames", "", ""},
                    NameCase{"NonAsciiNames",
                             QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                               "e"),
                             QString::fromUtf8("\xC3\x84nderung \xE2\x9C\x93")}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

} // namespace
