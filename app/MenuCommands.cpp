// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/dialogs/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace nuv {

namespace {

// Why the program cannot be run, found before starting it so that the user reads a plain
// reason rather than the system call's; empty when it looks runnable. A name without a
// slash is looked up on PATH, as the process start does.
QString whyNotRunnable(const QString& program)
{
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return QStringLiteral("no program of that name is on the search path (PATH)");
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("the file does not exist");
    if (file.isDir())
        return QStringLiteral("it is a folder, not a program");
    if (!file.isExecutable())
        return QStringLiteral("the file is not executable (its permissions do not allow running "
                              "it)");
    return QString();
}

// Starts the program with "-mail" as its one argument, with no shell in between; the reason
// it did not start, or empty when it did.
QString startMailProgram(const QString& program)
{
    QString reason = whyNotRunnable(program);
    if (!reason.isEmpty())
        return reason;
    QProcess launch;
    launch.setProgram(program);
    launch.setArguments({QStringLiteral("-mail")});
    if (!launch.startDetached())
        return QStringLiteral("it could not be started (%1)").arg(launch.errorString());
    return QString();
}

} // namespace

void TfrmPOP3::popTaskCheckeMailClick(QObject* Sender)
{
    btnCheckClick(Sender);
}

void TfrmPOP3::popTaskLaunchMailClick(QObject* Sender)
{
    // The stored path is used exactly as stored, so a path with blanks or shell characters
    // runs just that program. An empty program starts nothing and shows nothing; one that
    // cannot run says why, and the check starts all the same.
    if (!MailApplication.isEmpty()) {
        const QString reason = startMailProgram(MailApplication);
        if (!reason.isEmpty())
            showErrorBox(QStringLiteral("Error"),
                         QStringLiteral("Unable to launch the mail program \"%1\": %2.")
                             .arg(MailApplication, reason));
    }
    btnCheckClick(Sender);
}

void TfrmPOP3::popTaskOptionsClick(QObject*)
{
    showOnPage(tabHeaders);
}

void TfrmPOP3::popTaskAboutClick(QObject*)
{
    showOnPage(tabAbout);
}

void TfrmPOP3::showOnPage(QWidget* page)
{
    showNormal();
    raise();
    activateWindow();
    PageControl->setCurrentWidget(page);
}

void TfrmPOP3::popTaskCloseClick(QObject*)
{
    // exit() rather than quit(): Qt's quit() first asks every window to close, and closing
    // this one only hides it.
    QCoreApplication::exit(0);
}

void TfrmPOP3::popChkMailClick(QObject* Sender)
{
    btnCheckClick(Sender);
}

void TfrmPOP3::popLaunchClick(QObject* Sender)
{
    popTaskLaunchMailClick(Sender);
}

void TfrmPOP3::popPreferencesClick(QObject*)
{
    PageControl->setCurrentWidget(tabNotify);
}

void TfrmPOP3::popEnableClick(QObject* Sender)
{
    popTaskDisableClick(Sender);
}

void TfrmPOP3::popCloseClick(QObject* Sender)
{
    if (POP1->State() == pop3::StateConnected)
        POP1->Quit();
    popTaskCloseClick(Sender);
}

void TfrmPOP3::popAbout1Click(QObject*)
{
    PageControl->setCurrentWidget(tabAbout);
}

} // namespace nuv
