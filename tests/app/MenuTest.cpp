// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the tray icon's menu and the window's own menu and checks what their commands do to the
// pages, the session and the program. The tests trigger the menu actions directly and then read
// what WindowHarness recorded: session calls, message boxes and the settings file. The Close
// commands run inside a real event loop, because ending that loop is their visible result. The
// launch tests share a fixture that sets the mail program, triggers the command and reports
// whether a check followed, with real files and scripts in the harness's folder.
const QByteArray configured = "[POP3Client]\nFrequency=5\nApplication=mailer\nServer=mail.test\n"
                              "User=ann\nPassword=secret\n";

// Writes an item as its object name, "=" and its text, and a separator as in "N4=-", so that one
// list comparison covers names, texts, order and separators.
QStringList itemsOf(const QMenu* menu)
{
    QStringList items;
    for (const QAction* action : menu->actions())
        items << action->objectName() + u'=' + (action->isSeparator() ? u"-"_s : action->text());
    return items;
}

// Runs the application's event loop until a Close command ends it; false when none came.
bool endsTheEventLoop(QAction* item)
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // A Close that does not end the loop is cut off after three seconds with code 1, so the test
    // fails instead of hanging.
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(3000);
    // Queued so that it runs once the loop is going. An exit asked for before exec() has no
    // effect, and the loop would then run until the timer above gives up.
    QTimer::singleShot(0, item, &QAction::trigger);
    return QCoreApplication::exec() == 0;
}

} // namespace

TEST(Menus, BothMenusHoldTheirItemsInOrder)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();

    // The parentheses around the list keep the commas inside its braces from being read as
    // separators of macro arguments.
    EXPECT_EQ(itemsOf(window.PopupMenuTask),
              (QStringList{u"popTaskCheckeMail=Check eMail"_s, u"popTaskLaunchMail=Launch Mail"_s,
                           u"popTaskOptions=Options..."_s, u"popTaskDisable=Disable"_s, u"N4=-"_s,
                           u"popTaskClose=Close"_s, u"N3=-"_s, u"popTaskAbout=About"_s}));
    EXPECT_EQ(itemsOf(window.POP3PopupMenu),
              (QStringList{u"popChkMail=Check eMail"_s, u"popLaunch=Launch Mail..."_s,
                           u"popPreferences=Options"_s, u"popEnable=Disable"_s, u"N2=-"_s,
                           u"popClose=Close"_s, u"N1=-"_s, u"popAbout1=About"_s}));
    // The window menu's popEnable carries the same "Disable" text but is not checkable.
    for (const QMenu* menu : {window.PopupMenuTask, window.POP3PopupMenu})
        for (const QAction* action : menu->actions())
            EXPECT_EQ(action->isCheckable(), action == window.popTaskDisable)
                << action->objectName().toStdString();
}

TEST(Menus, TrayOptionsAndAboutShowTheWindowOnTheirPage)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    // Starts on another page, so that the tray's Options has to change it to pass.
    window.PageControl->setCurrentWidget(window.tabNotify);

    window.popTaskOptions->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.PageControl->currentWidget(), window.tabHeaders);

    // Hidden again, so that About has to show the window by itself.
    window.hide();
    window.popTaskAbout->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.PageControl->currentWidget(), window.tabAbout);
}

TEST(Menus, WindowOptionsAndAboutOnlySelectTheirPage)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(
        "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\nPassword=secret\n");

    // Differs from the tray's Options in two ways: it selects the Notify page instead of the
    // headers page, and it leaves a hidden window hidden.
    window.popPreferences->trigger();
    EXPECT_EQ(window.PageControl->currentWidget(), window.tabNotify);
    window.popAbout1->trigger();
    EXPECT_EQ(window.PageControl->currentWidget(), window.tabAbout);
    EXPECT_FALSE(window.isVisible());
}

TEST(Menus, ARightClickOnATextFieldOrTheListsScrollBarsOpensTheWindowMenu)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    window.popTaskOptions->trigger();
    // An open menu is a top-level widget, so a field's own editing menu would turn up in this list
    // as well.
    const auto visibleMenus = [] {
        QStringList menus;
        for (const QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<const QMenu*>(widget) && widget->isVisible())
                menus << widget->objectName();
        return menus;
    };

    for (const char* name : {"edtFrequency", "edtWaveFileName", "edtOther", "edtServerName",
                             "edtUser", "edtPassword"}) {
        SCOPED_TRACE(name);
        auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        // Needs the field to sit directly on its page, because setCurrentWidget takes a page and
        // not a widget nested inside one.
        window.PageControl->setCurrentWidget(field->parentWidget());
        const QPoint inside = field->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, inside, field->mapToGlobal(inside));
        // Delivered before the call returns, so the menu can be looked for right after it.
        QApplication::sendEvent(field, &click);
        // The list has to hold this one menu and no other, so a field that also opens its own menu
        // fails.
        EXPECT_EQ(visibleMenus(), QStringList{u"POP3PopupMenu"_s});
        // Closes what this field opened. A menu left open would satisfy the expectation for the
        // next field even if that one opened nothing.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(widget))
                widget->hide();
    }
    // So do the header list's scroll bars. A scroll bar's own menu may open and close
    // within the click, so every menu that is shown is noted.
    struct ShownMenus : QObject
    {
        QStringList names;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched))
                names << watched->objectName();
            // False lets the event go on to its receiver, so watching does not change what the
            // menus do.
            return false;
        }
    } shown;
    // A filter on the application sees the events of all its widgets. It needs no removal: a
    // destroyed QObject drops out of the filters, and this one goes at the end of the test, before
    // the window does.
    QApplication::instance()->installEventFilter(&shown);
    window.PageControl->setCurrentWidget(window.tabHeaders);
    for (QScrollBar* bar :
         {window.lstHeaders->horizontalScrollBar(), window.lstHeaders->verticalScrollBar()}) {
        SCOPED_TRACE(bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical");
        const QPoint inside = bar->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, inside, bar->mapToGlobal(inside));
        // Forgets the menus noted for the scroll bar before this one.
        shown.names.clear();
        QApplication::sendEvent(bar, &click);
        EXPECT_EQ(shown.names, QStringList{u"POP3PopupMenu"_s});
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(widget))
                widget->hide();
    }
}

TEST(Menus, CheckEMailOfBothMenusStartsACheck)
{
    // Each menu gets a harness of its own, so the second trigger does not meet a session that the
    // first one has already told to connect.
    for (const bool trayMenu : {true, false}) {
        WindowHarness harness;
        TfrmPOP3& window = harness.startRecording(configured);
        harness.pop().calls.clear();
        (trayMenu ? window.popTaskCheckeMail : window.popChkMail)->trigger();
        EXPECT_EQ(harness.pop().calls, QStringList{u"Connect"_s});
    }
}

TEST(Menus, TrayCloseEndsTheProgramWithoutQuitOrSettingsWrite)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    // The session is connected on purpose: the window's Close would send "Quit" in this state, and
    // the tray's Close must not.
    harness.pop().setState(pop3::StateConnected);
    drainEvents();

    EXPECT_TRUE(endsTheEventLoop(window.popTaskClose));
    EXPECT_FALSE(harness.pop().calls.contains(u"Quit"_s));
    // Compared byte for byte. A write would show even with unchanged fields, since UpdateUserInfo
    // adds the keys that are absent here and does not store the password as plain text.
    EXPECT_EQ(harness.readSettings(), configured);
}

TEST(Menus, WindowCloseQuitsAConnectedSessionFirst)
{
    // The second state belongs to a session still on its way to a connection. Close has to end the
    // program there too, but without "Quit".
    for (const short state : {pop3::StateConnected, pop3::StateHostResolved}) {
        WindowHarness harness;
        TfrmPOP3& window = harness.startRecording(configured);
        harness.pop().setState(state);
        drainEvents();

        EXPECT_TRUE(endsTheEventLoop(window.popClose));
        EXPECT_EQ(harness.pop().calls.contains(u"Quit"_s), state == pop3::StateConnected);
    }
}

TEST(Menus, TrayRightPressOpensTheTrayMenuAndDoubleClickStartsACheck)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    harness.pop().calls.clear();

    // A single left press does nothing; the right press and the double click further down are the
    // ones that act.
    window.TrayIconMessage(1, WM_LBUTTONDOWN);
    EXPECT_FALSE(window.PopupMenuTask->isVisible());
    EXPECT_TRUE(harness.pop().calls.isEmpty());

    window.TrayIconMessage(1, WM_RBUTTONDOWN);
    EXPECT_TRUE(window.PopupMenuTask->isVisible());
    window.PopupMenuTask->hide();

    window.TrayIconMessage(1, WM_LBUTTONDBLCLK);
    EXPECT_EQ(harness.pop().calls, QStringList{u"Connect"_s});
}

// The caller passes the harness in, because some tests need its folder to create the program
// before the window starts.
class Launch : public ::testing::Test
{
protected:
    // Starts the launch command with the given program and tells whether a check followed.
    bool launchStartsCheck(WindowHarness& harness, const QString& program)
    {
        TfrmPOP3& window = harness.startRecording(configured);
        harness.pop().calls.clear();
        // Set after the start, since reading the settings puts "mailer" into this member and would
        // overwrite an earlier value.
        window.MailApplication = program;
        window.popLaunch->trigger();
        // True only when the session got one "Connect" and no other call.
        return harness.pop().calls == QStringList{u"Connect"_s};
    }
};

TEST_F(Launch, AnEmptyProgramStartsNothingAndShowsNothingButTheCheck)
{
    WindowHarness harness;
    EXPECT_TRUE(launchStartsCheck(harness, QString()));
    EXPECT_EQ(harness.boxes, QStringList{});
}

TEST_F(Launch, AProgramThatCannotRunShowsItsPathAndWhyAndTheCheckStillStarts)
{
    // What is put at the program's path before the launch.
    enum class Make
    {
        Nothing,
        Folder,
        File,
    };
    struct Case
    {
        const char* name;
        Make make;
        QByteArray content;
        QFile::Permissions permissions;
        const char* reason;
    };
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The last file exists and may be run, so only the start itself can fail. The system reports
    // the script's absent interpreter as "No such file or directory", although the script is
    // there.
    const Case cases[] = {
        {"missing", Make::Nothing, {}, {}, "the file does not exist"},
        {"folder", Make::Folder, {}, {}, "it is a folder, not a program"},
        {"notes", Make::File, "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner,
         "the file is not executable (its permissions do not allow running it)"},
        {"no-interpreter", Make::File, "#!/nonexistent/sh\n", runnable,
         "it could not be started (execv: No such file or directory)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        WindowHarness harness;
        // The row's name is the file name too, so the path in the expected message ends with it.
        const QString program = harness.dirPath() + u'/' + QString::fromLatin1(row.name);
        if (row.make == Make::Folder) {
            ASSERT_TRUE(QDir().mkdir(program));
        }
        if (row.make == Make::File) {
            QFile file(program);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.content);
            file.close();
            ASSERT_TRUE(file.setPermissions(row.permissions));
        }
        EXPECT_TRUE(launchStartsCheck(harness, program));
        EXPECT_EQ(harness.boxes,
                  QStringList{u"Error|Unable to launch the mail program \""_s + program +
                              u"\": "_s + QString::fromLatin1(row.reason) +
                              u".\nChoose your mail program on Options... > Applications."_s});
    }

    // A bare name without a slash is looked up on the search path, which has a reason text of its
    // own.
    WindowHarness harness;
    EXPECT_TRUE(launchStartsCheck(harness, u"nuv-no-such-mailer"_s));
    EXPECT_EQ(harness.boxes, QStringList{u"Error|Unable to launch the mail program "
                                         "\"nuv-no-such-mailer\": no program of that name is on "
                                         "the search path (PATH).\nChoose your mail program on "
                                         "Options... > Applications."_s});
}

TEST_F(Launch, APathWithBlanksRunsThatProgramWithTheMailArgument)
{
    WindowHarness harness;
    // Blanks, a semicolon and $( ) in the folder's name would be split or carried out by a shell.
    // The test passes only if the whole path is taken as one program.
    const QString folder = harness.dirPath() + u"/my mail; $(touch injected)"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + u"/mail program"_s;
    const QString record = harness.dirPath() + u"/arguments"_s;
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes each argument on its own line to "arguments" one folder above its own,
    // which is the path held in record.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../arguments\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_TRUE(launchStartsCheck(harness, program));

    // The launched program runs on its own, so its file is awaited for up to 100 rounds of 50 ms,
    // five seconds in all, with events still handled.
    for (int i = 0; i < 100 && !QFile::exists(record); ++i) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QFile arguments(record);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    // A second argument would add a second line, so this also shows that "-mail" is the only one.
    EXPECT_EQ(arguments.readAll(), QByteArray("-mail\n"));
    EXPECT_FALSE(QFile::exists(harness.dirPath() + u"/injected"_s));
}
