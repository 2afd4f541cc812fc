// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// What a read leaves in the controls, as one comparable text.
QString readResult(TfrmPOP3& w)
{
    // A single arg() call fills the lowest-numbered marker left, so the calls must follow the
    // order of the numbers. The six texts go in through one call, which replaces %3 to %8 in one
    // pass, so a percent sign in one text is not taken for another's marker. Check boxes come out
    // as 1 or 0.
    return u"disabled=%1 interval=%2 freq=%3 app=%4 mail=%5 server=%6 user=%7 pw=%8 save=%9"_s
        .arg(w.popTaskDisable->isChecked())
        .arg(w.Timer1->Interval())
        .arg(w.edtFrequency->text(), w.edtOther->text(), w.MailApplication, w.edtServerName->text(),
             w.edtUser->text(), w.edtPassword->text())
        .arg(w.chkSavePassword->isChecked());
}

QString flags(TfrmPOP3& w)
{
    QString text;
    // The order here is the order of the digits: animation, deletion, from, date, priority.
    // "10001" means that only the first and the last are checked.
    for (const QCheckBox* box :
         {w.chkDisplayAnimation, w.chkConfirmDelete, w.chkFrom, w.chkDate, w.chkPriority})
        text += box->isChecked() ? u'1' : u'0';
    return text;
}

QString sound(TfrmPOP3& w)
{
    // Pairs read enabled/checked for the two radio buttons and text/enabled for the file name, so
    // "beep=1/0" is a choice that can be made but is not.
    return u"play=%1 beep=%2/%3 wave=%4/%5 file=%6/%7 browse=%8"_s.arg(w.chkPlaySound->isChecked())
        .arg(w.radBeep->isEnabled())
        .arg(w.radBeep->isChecked())
        .arg(w.radWaveFile->isEnabled())
        .arg(w.radWaveFile->isChecked())
        .arg(w.edtWaveFileName->text())
        .arg(w.edtWaveFileName->isEnabled())
        .arg(w.btnBrowse->isEnabled());
}

struct ReadCase
{
    const char* name;
    QByteArray file; // empty: no file at all
    // The whole text readResult() must give, so a case also fails when a control it is not about
    // changes.
    QString result;
};

// The state when the read ends before any key is taken over. The interval is still the timer's
// initial 1000 ms, although the Frequency field shows 10 minutes.
const QString defaultsDisabled =
    u"disabled=1 interval=1000 freq=10 app= mail=e:whatever.exe server=%1 user= pw= save=0"_s;

} // namespace

TEST(ReadUserInfo, FrequencyAndTheReadChain)
{
    // Started with no settings written, only to learn which server name the window shows by
    // default; the expected text then need not repeat it.
    WindowHarness probe;
    const QString defaultServer = probe.start().edtServerName->text();
    const QString disabled = defaultsDisabled.arg(defaultServer);
    // Begins with a blank because it is joined to "freq=N". The mail application follows the
    // Application key, hence the same "a" twice.
    const QString rest = u" app=a mail=a server=s user=u pw=p save=1"_s;
    const QByteArray keys = "Application=a\nServer=s\nUser=u\nPassword=p\n";
    // The interval is Frequency in minutes times 60000: 7 gives 420000. Values outside 1 to 60
    // fall back to 10, which gives 600000, and the checks stay enabled; an absent or empty
    // Frequency disables them and leaves the other keys unread. An absent later key takes the
    // value of the key before it, so a lone Frequency=5 puts 5 even into the password. The garbage
    // case passes its length because the bytes include zeros, at which a plain C string would end.
    const std::vector<ReadCase> cases = {
        {"no file", {}, disabled},
        {"no section", "[Other]\nFrequency=5\n", disabled},
        {"frequency absent", "[POP3Client]\n" + keys, disabled},
        {"frequency empty", "[POP3Client]\nFrequency=\n" + keys, disabled},
        {"0 is out of range", "[POP3Client]\nFrequency=0\n" + keys,
         u"disabled=0 interval=600000 freq=10"_s + rest},
        {"61 is out of range", "[POP3Client]\nFrequency=61\n" + keys,
         u"disabled=0 interval=600000 freq=10"_s + rest},
        {"-5 is out of range", "[POP3Client]\nFrequency=-5\n" + keys,
         u"disabled=0 interval=600000 freq=10"_s + rest},
        {"1", "[POP3Client]\nFrequency=1\n" + keys, u"disabled=0 interval=60000 freq=1"_s + rest},
        {"60", "[POP3Client]\nFrequency=60\n" + keys,
         u"disabled=0 interval=3600000 freq=60"_s + rest},
        {"blanks around a value", "[POP3Client]\nFrequency= 7 \n" + keys,
         u"disabled=0 interval=420000 freq=7"_s + rest},
        {"names without regard to case",
         "[pop3CLIENT]\nfrequency=7\nAPPLICATION=a\nserver=s\n"
         "USER=u\npassword=p\n",
         u"disabled=0 interval=420000 freq=7"_s + rest},
        {"only Frequency: each key defaults to the one before", "[POP3Client]\nFrequency=5\n",
         u"disabled=0 interval=300000 freq=5 app=5 mail=5 server=5 user=5 pw=5 save=1"_s},
        {"CRLF and no final newline",
         "[POP3Client]\r\nFrequency=2\r\nApplication=a\r\nServer=s\r\nUser=u\r\nPassword=p",
         u"disabled=0 interval=120000 freq=2"_s + rest},
        {"binary garbage reads as absent keys", QByteArray("\x00\xff\xfe[\x01=\x02\n\x00", 10),
         disabled},
    };
    for (const ReadCase& c : cases) {
        WindowHarness harness;
        // Without this test the "no file" case would write an empty file, which is a different
        // input.
        if (!c.file.isEmpty())
            harness.writeSettings(c.file);
        // Has to be set before start(), because start-up can already run a check.
        harness.pop().autoRun = false;
        TfrmPOP3& window = harness.start();
        EXPECT_EQ(readResult(window), c.result) << c.name;
    }
}

// Unlike an empty Frequency, which disables quietly, text that is no number is reported in a box
// and ends the read at that key.
TEST(ReadUserInfo, AFrequencyThatIsNoIntegerStopsTheRead)
{
    WindowHarness harness;
    harness.writeSettings("[POP3Client]\nFrequency=ab\nServer=s\nPassword=p\n");
    TfrmPOP3& window = harness.start();
    // An assertion that ends the test, since first() must not be called on an empty list.
    ASSERT_FALSE(harness.boxes.isEmpty());
    EXPECT_TRUE(
        harness.boxes.first().startsWith(u"No Messages|'ab' is not a valid integer value\n"_s))
        << harness.boxes.first().toStdString();
    EXPECT_EQ(window.Timer1->Interval(), 1000);
    // Server comes after Frequency in the read, so the value in the file never reaches its
    // control.
    EXPECT_NE(window.edtServerName->text(), u"s"_s);
}

TEST(ReadUserInfo, ALongValueIsCutTo1023Characters)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(
        "[POP3Client]\nFrequency=5\nServer=" + QByteArray(5000, 'x') + "\nPassword=p\n");
    EXPECT_EQ(window.edtServerName->text(), QString(1023, u'x'));
}

// Only the exact words Beep and None are special. Other text, even "beep" in small letters or an
// empty value, is taken as a wave file name and selects the wave file choice.
TEST(ReadUserInfo, SoundSetsFiveControls)
{
    const struct
    {
        // An empty line leaves the key out, which gives Beep; "Sound=" is a key that is present
        // but empty, which gives an empty file name.
        QByteArray line;
        QString result;
    } cases[] = {
        {"Sound=Beep\n", u"play=1 beep=1/1 wave=1/0 file=/0 browse=0"_s},
        {"Sound=None\n", u"play=0 beep=0/0 wave=0/0 file=/0 browse=0"_s},
        {"Sound=beep\n", u"play=1 beep=1/0 wave=1/1 file=beep/1 browse=1"_s},
        {"Sound=\n", u"play=1 beep=1/0 wave=1/1 file=/1 browse=1"_s},
        {"Sound=/s/ding.wav\n", u"play=1 beep=1/0 wave=1/1 file=/s/ding.wav/1 browse=1"_s},
        {"", u"play=1 beep=1/1 wave=1/0 file=/0 browse=0"_s},
    };
    for (const auto& c : cases) {
        WindowHarness harness;
        // The password stands just before Sound in the read chain. If an absent Sound took the
        // value before it, "secret" would show up as the file name in the last case.
        TfrmPOP3& window =
            harness.startRecording("[POP3Client]\nFrequency=5\nPassword=secret\n" + c.line);
        EXPECT_EQ(sound(window), c.result) << c.line.constData();
    }
}

// An absent flag takes the text before it, starting from Sound: "Sound=True" alone sets all five,
// and "Animation=true" clears all five because the case differs. A key that is present is judged
// by itself, so 1, Yes and an empty value each give 0 in the last case.
TEST(ReadUserInfo, FlagsAreTrueOnlyForExactlyTrueAndChainFromSound)
{
    const struct
    {
        QByteArray lines;
        QString flags;
    } cases[] = {
        {"Sound=Beep\nAnimation=True\n", u"11111"_s},
        {"Sound=Beep\nAnimation=true\n", u"00000"_s},
        {"Sound=True\n", u"11111"_s},
        {"Sound=Beep\nAnimation=True\nDeletion=1\nFrom=Yes\nDate=\nPriority=True\n", u"10001"_s},
    };
    for (const auto& c : cases) {
        WindowHarness harness;
        TfrmPOP3& window =
            harness.startRecording("[POP3Client]\nFrequency=5\nPassword=secret\n" + c.lines);
        EXPECT_EQ(flags(window), c.flags) << c.lines.constData();
    }
}

TEST(ReadUserInfo, NotSavedAsksAndCancelDisablesButTheReadGoesOn)
{
    // The empty optional stands for Cancel, the other for a typed password.
    for (const std::optional<QString>& answer :
         {std::optional<QString>(), std::optional(u"typed"_s)}) {
        WindowHarness harness;
        harness.writeSettings("[POP3Client]\nFrequency=5\nPassword=.not_saved\nSound=None\n"
                              "Animation=True\n");
        harness.pop().autoRun = false;
        // Queued before start(), because the prompt comes up during start-up's read.
        harness.passwordAnswers.push_back(answer);
        TfrmPOP3& window = harness.start();

        EXPECT_EQ(harness.prompts, QStringList{u"POP3 password|Please enter your POP3 password "
                                               u"(not blanked):"_s});
        EXPECT_FALSE(window.chkSavePassword->isChecked());
        EXPECT_EQ(window.edtPassword->text(), answer.value_or(QString()));
        EXPECT_EQ(window.popTaskDisable->isChecked(), !answer.has_value());
        // Sound and Animation are read after Password, so their values here show that a cancelled
        // prompt did not end the read.
        EXPECT_FALSE(window.chkPlaySound->isChecked());
        EXPECT_TRUE(window.chkDisplayAnimation->isChecked());
        // An absent Sound never takes the password as its default.
        EXPECT_EQ(harness.pop().calls.isEmpty(), !answer.has_value());
    }
}

TEST(ReadUserInfo, APasswordThatCannotBeUnsealedIsAskedForAndKeptUntilTheNextWrite)
{
    WindowHarness harness;
    // Has the prefix of a sealed password, but what follows cannot be unsealed.
    const QByteArray foreign =
        "[POP3Client]\nFrequency=5\nPassword=" + QByteArray("nuv-sealed:1:") + QByteArray(60, 'A') +
        "\n";
    harness.writeSettings(foreign);
    harness.pop().autoRun = false;
    harness.passwordAnswers.push_back(u"again"_s);
    TfrmPOP3& window = harness.start();

    EXPECT_EQ(harness.prompts.size(), 1);
    // Differs from .not_saved, which clears this box: the file did hold a saved password, so the
    // choice to save stays on.
    EXPECT_TRUE(window.chkSavePassword->isChecked());
    EXPECT_EQ(window.edtPassword->text(), u"again"_s);
    // Compared byte for byte: neither the failed unsealing nor the typed answer writes to the
    // file.
    EXPECT_EQ(harness.readSettings(), foreign);
}
