#include "app/POP3Main.h"

#include <QCoreApplication>
#include <QProcess>

namespace nuv {

void TfrmPOP3::popTaskCheckeMailClick(QObject* Sender)
{
    btnCheckClick(Sender);
}

void TfrmPOP3::popTaskLaunchMailClick(QObject* Sender)
{
    // The stored path is the program itself and "-mail" its one argument; nothing goes
    // through a shell, so a path with blanks or shell characters runs just that program.
    // A missing or empty program starts nothing and shows nothing.
    QProcess::startDetached(MailApplication, {QStringLiteral("-mail")});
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
