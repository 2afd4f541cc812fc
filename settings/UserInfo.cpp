// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/HeldBoxes.h"
#include "platform/core/FrameworkError.h"
#include "platform/core/StrToInt.h"
#include "platform/dialogs/InputBox.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/ini/IniFile.h"
#include "platform/protect/PasswordSealer.h"
#include "settings/SettingsQueue.h"

#include <QScopeGuard>

namespace nuv {

namespace {

const QString section = QStringLiteral("POP3Client");
const QString notSaved = QStringLiteral(".not_saved");
const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");

// Radio buttons of one group cannot be unchecked one by one; a Sound of "None" needs both
// unchecked.
void setRadioChecked(QRadioButton* button, bool checked)
{
    if (checked) {
        button->setChecked(true);
        return;
    }
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

const QString& boolText(bool value)
{
    return value ? trueText : falseText;
}

// The Frequency key as a number; one that is none is reported with where to put it right.
int frequencyOf(const QString& value)
{
    try {
        return StrToInt(value);
    } catch (const FrameworkError& error) {
        throw FrameworkError(error.message() +
                             QStringLiteral("\nEnter a number of minutes from 1 to 60 under "
                                            "\"How often to check email\" on Options... > "
                                            "Notify, then press Update."));
    }
}

} // namespace

void TfrmPOP3::ReadUserInfo(QObject* Sender)
{
    nuv::IniFile file(m_settingsPath);
    IniFile = &file;
    const auto release = qScopeGuard([this] { IniFile = nullptr; });
    const auto read = [this](const char* key, const QString& defaultValue) {
        return IniFile->ReadString(section, QString::fromLatin1(key), defaultValue);
    };

    QString chain = read("Frequency", QString());
    if (chain.isEmpty()) {
        forceDisabledState(Sender);
        return;
    }
    const int frequency = frequencyOf(chain);
    udFrequency->setPosition(frequency < 1 || frequency > 60 ? 10 : frequency);
    Timer1->setInterval(udFrequency->Position() * 60 * 1000);

    chain = read("Application", chain);
    edtOther->setText(chain);
    MailApplication = chain;
    chain = read("Server", chain);
    edtServerName->setText(chain);
    chain = read("User", chain);
    edtUser->setText(chain);
    // Before the password, whose prompt a sign-in by browser does without.
    readSignIn(read("SignIn", QString()));
    readPassword(read("Password", chain), Sender);

    // An absent Sound reads as the form's own choice, never as the password.
    const QString sound = read("Sound", QStringLiteral("Beep"));
    applySound(sound);
    chain = sound;

    const std::pair<const char*, QCheckBox*> flags[] = {
        {"Animation", chkDisplayAnimation},
        {"Deletion", chkConfirmDelete},
        {"From", chkFrom},
        {"Date", chkDate},
        {"Priority", chkPriority},
    };
    for (const auto& [key, box] : flags) {
        chain = read(key, chain);
        box->setChecked(chain == trueText);
    }
    readOAuthKeys();
}

void TfrmPOP3::readPassword(const QString& value, QObject* Sender)
{
    if (value == notSaved) {
        chkSavePassword->setChecked(false);
        askForPassword(Sender);
        return;
    }
    if (!isSealedText(value)) {
        // A password written by hand: used as it is, and sealed at the next write.
        edtPassword->setText(value);
        chkSavePassword->setChecked(true);
        return;
    }
    chkSavePassword->setChecked(true);
    if (const std::optional<QString> password = m_passwords.unseal(value)) {
        edtPassword->setText(*password);
        return;
    }
    // A key file that others could reach is not used; the user is told why before the prompt.
    if (const QString refusal = m_passwords.lastRefusal(); !refusal.isEmpty())
        showErrorBox(QStringLiteral("Error"), refusal);
    // Sealed under a key this account does not have (another user or machine, a lost key, a
    // damaged value): asked for as if none were saved. The sealed text stays in the file
    // until the next write.
    askForPassword(Sender);
}

void TfrmPOP3::askForPassword(QObject* Sender)
{
    // A sign-in by browser uses the kept token instead; its check says when there is none.
    if (chkBrowserSignIn->isChecked()) {
        edtPassword->clear();
        return;
    }
    QString answer;
    {
        const auto open = m_heldBoxes->dialogOpen();
        answer = InputBox(QStringLiteral("POP3 password"),
                          QStringLiteral("Please enter your POP3 password (not blanked):"));
    }
    if (answer.isEmpty())
        forceDisabledState(Sender);
    edtPassword->setText(answer);
}

void TfrmPOP3::applySound(const QString& sound)
{
    // Each control's end state is set in this order, enabled state before check state and
    // text before enabled state; the click rules run on the way and are overruled here.
    const bool beep = sound == QLatin1String("Beep");
    const bool none = sound == QLatin1String("None");
    const bool waveFile = !beep && !none;
    chkPlaySound->setChecked(!none);
    radBeep->setEnabled(!none);
    setRadioChecked(radBeep, beep);
    radWaveFile->setEnabled(!none);
    setRadioChecked(radWaveFile, waveFile);
    edtWaveFileName->setText(waveFile ? sound : QString());
    edtWaveFileName->setEnabled(waveFile);
    btnBrowse->setEnabled(waveFile);
}

void TfrmPOP3::UpdateUserInfo()
{
    nuv::IniFile file(m_settingsPath);
    IniFile = &file;
    const auto release = qScopeGuard([this] { IniFile = nullptr; });
    const auto write = [this](const char* key, const QString& value) {
        IniFile->WriteString(section, QString::fromLatin1(key), value);
    };

    // The eleven keys reach the file in one replacement: a save cut short, by a refusal or
    // by the end of the program, leaves the settings as they were.
    IniFile->HoldWrites();
    write("Frequency", edtFrequency->text());
    MailApplication = edtOther->text();
    write("Application", MailApplication);
    write("Server", edtServerName->text());
    write("User", edtUser->text());
    write("Password",
          chkSavePassword->isChecked() ? m_passwords.seal(edtPassword->text()) : notSaved);
    if (!chkPlaySound->isChecked())
        write("Sound", QStringLiteral("None"));
    else if (radBeep->isChecked())
        write("Sound", QStringLiteral("Beep"));
    else
        write("Sound", edtWaveFileName->text());
    write("Animation", boolText(chkDisplayAnimation->isChecked()));
    write("Deletion", boolText(chkConfirmDelete->isChecked()));
    write("From", boolText(chkFrom->isChecked()));
    write("Date", boolText(chkDate->isChecked()));
    write("Priority", boolText(chkPriority->isChecked()));
    writeSignIn();
    IniFile->CommitWrites();
    // Saved owner-only, the settings are this user's own again.
    m_settings->setTrusted(true);
}

void TfrmPOP3::btnUpdateClick(QObject* Sender)
{
    m_settings->inTurn([this, Sender] {
        UpdateUserInfo();
        m_disabledCause.readStarts();
        ReadUserInfo(Sender);
        checkAfterUpdate(Sender);
    });
}

} // namespace nuv
