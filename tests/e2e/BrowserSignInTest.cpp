// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPrinters.h"
#include "app/DesktopServices.h"
#include "app/POP3Main.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/pop3/TPOP.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace nuv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The desktop's URL handler for the test: the tests' browser, which follows the redirect.
class StandInBrowser : public QObject
{
    Q_OBJECT
public:
    QStringList arguments; // besides the URL
    // Counts from the start of the test and is not reset, so a sign-in made as preparation is
    // included.
    int opened = 0;
    // Browsers started and not yet finished. settle() waits for this to reach 0.
    int running = 0;

public Q_SLOTS:
    // Called by name through QDesktopServices, so it has to remain a slot called open. It returns
    // at once and the browser runs on beside the event loop. The URL is passed fully encoded so
    // that its query parameters reach the browser unchanged.
    void open(const QUrl& url)
    {
        ++opened;
        ++running;
        auto* browser = new QProcess(this);
        // Deleted later rather than here, because this runs inside a signal of the process itself.
        connect(browser, &QProcess::finished, this, [this, browser] {
            --running;
            browser->deleteLater();
        });
        browser->start(u"python3"_s, QStringList{QStringLiteral(NUV_OAUTH_SUPPORT "/browser.py"),
                                                 url.toString(QUrl::FullyEncoded)} +
                                         arguments);
    }
};

// A global, since a Qt message handler is a plain function and cannot carry a reference to the
// fixture. SetUp empties it for each test.
QStringList messages;

// Takes the place of Qt's own handler, so messages are collected and not printed while it is
// installed.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    messages << message;
}

// One row of the table: first the steps in the order the test takes them, then what must come of
// them. Rows are filled by position, so a field added in the middle has to be added at the same
// place in each row.
struct SignInCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    const char* client;     // OAuthClient
    const char* browser;    // the stand-in browser's way: "", "--wrong-state", "--steal-code"
    int expiresIn;          // seconds the access tokens live
    bool signedInBefore;    // a sign-in by Update and its check come first
    const char* serverSide; // then the authorization server refuses or revokes the tokens
    int waitMs;             // then a pause
    bool restart;           // then Nuv starts again, whose start-up check is the one tried
    // What the check or Update tried gives:
    QStringList boxes;       // each box's beginning
    bool listed;             // the mailbox's two messages
    int browserOpens;        // in all
    QStringList serverLog;   // what the authorization server saw of it, in order
    const char* signInLabel; // as the Server Info page shows it at the end
};

// GoogleTest finds this by its name and the argument's namespace. Without it a failing case would
// be printed as raw bytes.
void PrintTo(const SignInCase& c, std::ostream* out)
{
    *out << c.name;
}

// Where signedInBefore is set, browserOpens still counts the opening made in preparation, while
// serverLog leaves that part out. In the expiry case the tokens live 2 seconds and the pause is
// 3000 ms, so the access token is stale by the time of the check.
const SignInCase signInCases[] = {
    {"FirstSignInThenACheck",
     "nuv-test-client",
     "",
     3600,
     false,
     "",
     0,
     false,
     {},
     true,
     1,
     {u"authorize"_s, u"pkce verified"_s, u"token by code"_s, u"introspect active"_s},
     "Signed in"},
    {"ACheckWithTheStoredTokenAfterARestart",
     "nuv-test-client",
     "",
     3600,
     true,
     "",
     0,
     true,
     {},
     true,
     1,
     {u"token by refresh"_s, u"introspect active"_s},
     "Signed in"},
    {"AnExpiredAccessTokenIsRefreshed",
     "nuv-test-client",
     "",
     2,
     true,
     "",
     3000,
     false,
     {},
     true,
     1,
     {u"token by refresh"_s, u"introspect active"_s},
     "Signed in"},
    {"ARevokedRefreshTokenAsksToSignInAgain",
     "nuv-test-client",
     "",
     3600,
     true,
     "/test/revoke",
     0,
     false,
     {u"Error|Authorization Error"_s, u"Error|14 - The sign-in has ended"_s},
     false,
     1,
     {u"introspect inactive"_s, u"refresh refused"_s},
     "Not signed in"},
    {"ATokenTheServerRefusesIsRefreshedOnce",
     "nuv-test-client",
     "",
     3600,
     true,
     "/test/refuse",
     0,
     false,
     {},
     true,
     1,
     {u"introspect inactive"_s, u"token by refresh"_s, u"introspect active"_s},
     "Signed in"},
    {"AWrongStateOnTheRedirectIsRefused",
     "nuv-test-client",
     "--wrong-state",
     3600,
     false,
     "",
     0,
     false,
     {},
     false,
     1,
     {u"authorize"_s},
     "Waiting for the browser..."},
    {"NoClientIdSaysWhereToGetOne",
     "",
     "",
     3600,
     false,
     "",
     0,
     false,
     {u"Error|Browser Sign-in Error\nNo client id is set for signing in to 127.0.0.1. Register"_s},
     false,
     0,
     {},
     "Not signed in"},
    {"TheServerChecksThePkceVerifier",
     "nuv-test-client",
     "--steal-code",
     3600,
     false,
     "",
     0,
     false,
     {u"Error|Browser Sign-in Error\nThe sign-in has ended"_s},
     false,
     1,
     {u"authorize"_s, u"pkce failed"_s},
     "Not signed in"},
};

// A mailbox of its own on the test Dovecot, whose user signs in by browser at the tests'
// authorization server, and the main window on the real client.
class BrowserSignIn : public ::testing::TestWithParam<SignInCase>
{
protected:
    void SetUp() override
    {
        // On a machine without the servers the test is skipped. Where NUV_TEST_SERVICES is "1"
        // they are expected to run, so their absence is a failure and cannot pass as a skip.
        if (qEnvironmentVariableIsEmpty("NUV_TEST_OAUTH_URL")) {
            if (qgetenv("NUV_TEST_SERVICES") == "1")
                FAIL() << "the test script's Dovecot and authorization server are not running";
            GTEST_SKIP() << "no authorization server (NUV_TEST_OAUTH_URL); run scripts/test";
        }
        // Twelve hex digits of a fresh UUID give each test a user of its own, and with it an empty
        // mailbox and a separate log at the authorization server.
        m_user = u"oauth-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
        QProcess add;
        add.start(QStringLiteral(NUV_DOVECOT_SUPPORT "/dovecot-add-user.sh"),
                  {qEnvironmentVariable("NUV_TEST_DOVECOT_DIR"), m_user, u"unused"_s});
        ASSERT_TRUE(add.waitForFinished(10000));
        // The script prints the path of the new mailbox, and the messages are put there.
        const QString maildir = QString::fromUtf8(add.readAllStandardOutput()).trimmed();
        // No password: this user logs in by token alone.
        QFile::remove(qEnvironmentVariable("NUV_TEST_DOVECOT_DIR") + u"/users/"_s + m_user);
        for (int n : {1, 2}) {
            QFile message(maildir + u"/new/%1.msg"_s.arg(n));
            ASSERT_TRUE(message.open(QIODevice::WriteOnly));
            message.write("From: Ann <ann@test>\r\nSubject: message " + QByteArray::number(n) +
                          "\r\n\r\nbody\r\n");
            // Readable for other accounts too, so that a server running as a different user can
            // deliver the mail.
            message.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                   QFile::ReadGroup);
        }
        // Error boxes are recorded as "title|text" and compared later. The recorder holds this
        // fixture's address, so TearDown has to remove it.
        setErrorBoxRecorder(
            [this](const QString& title, const QString& text) { boxes << title + u'|' + text; });
        setApplicationTitle(u"No Messages"_s);
        QDesktopServices::setUrlHandler(u"http"_s, &m_browser, "open");
        messages.clear();
        m_previousHandler = qInstallMessageHandler(keepMessage);
    }

    // The window goes first, while the recorder, the message handler and the browser are still in
    // place for whatever its destruction does. The global hooks are taken back afterwards, so that
    // later tests do not call into a dead fixture.
    void TearDown() override
    {
        m_window.reset();
        qInstallMessageHandler(m_previousHandler);
        QDesktopServices::unsetUrlHandler(u"http"_s);
        setErrorBoxRecorder({});
    }

    QString settingsPath() const { return m_dir.filePath(u"pop3c.ini"_s); }

    // Has to run before startNuv(), which reads the file. The arguments go in with a single call
    // to arg(), so a value that happens to contain a percent sign and a digit is not replaced
    // again; %5, the authorization server, is used twice. The file is closed on return, which puts
    // the whole text on disk.
    void writeSettings(const QString& client)
    {
        const QString server = qEnvironmentVariable("NUV_TEST_OAUTH_URL");
        QFile ini(settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(u"[POP3Client]\nFrequency=60\nServer=%1:%2\nUser=%3\nPassword=.not_saved\n"
                  u"Sound=None\nAnimation=False\nFrom=True\nDate=False\nPriority=False\n"
                  u"SignIn=Browser\nOAuthClient=%4\nOAuthAuthorize=%5/authorize\n"
                  u"OAuthTokenUrl=%5/token\nOAuthScope=mail\n"_s
                      .arg(qEnvironmentVariable("NUV_TEST_DOVECOT_HOST"),
                           qEnvironmentVariable("NUV_TEST_DOVECOT_PORT"), m_user, client, server)
                      .toUtf8());
    }

    // Creates the window, whose start-up runs its first check.
    void startNuv()
    {
        auto client = std::make_unique<pop3::TPOP>();
        // The test Dovecot's certificate comes from the tests' own authority, which the system
        // does not know.
        client->trustCertificatesForTesting(
            QSslCertificate::fromPath(qEnvironmentVariable("NUV_TEST_DOVECOT_CA")));
        m_client = client.get();
        m_window = std::make_unique<TfrmPOP3>(desktopServices(std::move(client)), settingsPath());
        settle();
    }

    // Runs the event loop until the browser has done, no check runs and no sign-in is
    // answered, for a moment.
    void settle(bool answerMayStayAway = false)
    {
        // Quiet has to last: if nothing is busy at 100 ms, the wait ends a little after 400 ms,
        // but a check that begins at 350 ms starts the count anew. This covers the gaps between
        // steps, for instance between the browser's end and the check that follows. After 30
        // seconds the test is marked as failed, yet goes on.
        QElapsedTimer clock;
        clock.start();
        qint64 quietSince = -1;
        while (clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            // A visible cancel button means a sign-in is still waiting for its answer. With
            // answerMayStayAway that is accepted as a resting state, as after a wrong state on the
            // redirect, where the wait would otherwise run into the time limit.
            const bool busy =
                m_browser.running > 0 || m_client->State() != pop3::StateDisconnected ||
                m_window->windowTitle() == u"Checking eMail..."_s ||
                (!answerMayStayAway && m_window->btnCancelSignIn->isVisibleTo(m_window.get()));
            if (busy) {
                quietSince = -1;
                continue;
            }
            if (quietSince < 0)
                quietSince = clock.elapsed();
            else if (clock.elapsed() - quietSince > 300)
                return;
        }
        ADD_FAILURE() << "Nuv did not settle";
    }

    // Talks to the authorization server's test pages and blocks until the answer is there. Without
    // fields it sends a GET that names this test's user; with fields it posts them as a form, and
    // the caller has to include the user. Errors are not reported: the caller gets whatever body
    // arrived, possibly none.
    QByteArray server(const QString& path, const QMap<QString, QString>& fields = {})
    {
        QNetworkAccessManager network;
        QUrl url(qEnvironmentVariable("NUV_TEST_OAUTH_URL") + path);
        QNetworkReply* reply;
        if (fields.isEmpty()) {
            url.setQuery(u"user="_s + m_user);
            reply = network.get(QNetworkRequest(url));
        } else {
            QUrlQuery form;
            for (auto i = fields.begin(); i != fields.end(); ++i)
                form.addQueryItem(i.key(), i.value());
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              u"application/x-www-form-urlencoded"_s);
            reply = network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        }
        QEventLoop loop;
        // Connected before the loop starts. The reply finishes through the event loop, so the
        // signal cannot slip by in between.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The deletion waits for control to return to an event loop, so the reply can still be
        // read on the next line.
        reply->deleteLater();
        return reply->readAll();
    }

    // The user's whole log since the test began, oldest first; an answer that is not a JSON array
    // gives an empty list.
    QStringList serverLog()
    {
        QStringList log;
        for (const QJsonValue& entry : QJsonDocument::fromJson(server(u"/test/log"_s)).array())
            log << entry.toString();
        return log;
    }

    QStringList lines() const
    {
        QStringList result;
        for (int i = 0; i < m_window->lstHeaders->count(); ++i)
            result << m_window->lstHeaders->item(i)->text();
        return result;
    }

    QString m_user;
    QStringList boxes;
    StandInBrowser m_browser;
    // Borrowed: the window's services own the client. It dangles once m_window is reset, until
    // startNuv() sets it again.
    pop3::TPOP* m_client = nullptr;
    // TearDown resets it explicitly, because m_dir is declared later and would otherwise be
    // removed, settings file included, while the window still exists.
    std::unique_ptr<TfrmPOP3> m_window;

private:
    QTemporaryDir m_dir;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_P(BrowserSignIn, SignsInByBrowserAndChecksByToken)
{
    const SignInCase& c = GetParam();
    m_browser.arguments =
        c.browser[0] ? QStringList{QString::fromLatin1(c.browser)} : QStringList{};
    // Set before the window exists, so that the first token issued already has the lifetime of the
    // case.
    server(u"/test/config"_s,
           {{u"user"_s, m_user}, {u"expires_in"_s, QString::number(c.expiresIn)}});
    writeSettings(QString::fromLatin1(c.client));
    startNuv();
    // No token yet: start-up opens no browser, and says how to sign in.
    EXPECT_EQ(boxes, QStringList{u"Error|POP3 Server Login Error\nSign in with the browser: press "
                                 u"Update on Options... > Server Info."_s});
    EXPECT_EQ(m_browser.opened, 0);
    // Cleared so that the start-up box does not count among those of the check tried below.
    boxes.clear();

    // Marks where the log of the tried step begins. If the preparation leaves four entries, as a
    // first sign-in does, mid(4) compares what came after; without preparation it stays 0 and the
    // whole log counts.
    qsizetype logBefore = 0;
    if (c.signedInBefore) {
        m_window->btnUpdate->click();
        settle();
        ASSERT_EQ(lines(),
                  (QStringList{u"message 1 - Ann <ann@test>"_s, u"message 2 - Ann <ann@test>"_s}));
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        logBefore = serverLog().size();
    }
    // Done after the successful check, so the client holds a token it has every reason to believe
    // in when the server turns it down.
    if (c.serverSide[0])
        server(QString::fromLatin1(c.serverSide), {{u"user"_s, m_user}});
    // The clock starts in the first pass, so events are processed at least once even with waitMs
    // 0. Sleeping instead would keep the window's timers and sockets from running.
    for (QElapsedTimer pause; !pause.isValid() || pause.elapsed() < c.waitMs;) {
        if (!pause.isValid())
            pause.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    if (c.restart) {
        // The old window must be gone before the new one opens the same settings. The token in
        // memory goes with it, so the next check depends on the one stored in the file.
        m_window.reset();
        startNuv();
    } else if (c.signedInBefore) {
        m_window->popTaskCheckeMail->trigger();
        settle();
    } else {
        m_window->btnUpdate->click();
        // The case with the wrong state stays waiting for the browser, so a sign-in that is still
        // open may count as settled.
        settle(true);
    }

    EXPECT_EQ(boxes.size(), c.boxes.size()) << boxes.join(u'\n').toStdString();
    // The sizes were compared without stopping, so the shorter list sets the limit. Only the
    // beginnings have to match.
    for (qsizetype i = 0; i < std::min(boxes.size(), c.boxes.size()); ++i)
        EXPECT_TRUE(boxes[i].startsWith(c.boxes[i])) << boxes[i].toStdString();
    // Both signs are joined into one value, so a case with listed false passes if the list is
    // empty or the title differs.
    EXPECT_EQ(!lines().isEmpty() && m_window->windowTitle() == u"You have 2 message(s) waiting"_s,
              c.listed)
        << lines().join(u'\n').toStdString();
    EXPECT_EQ(m_browser.opened, c.browserOpens);
    EXPECT_EQ(serverLog().mid(logBefore), c.serverLog);
    EXPECT_EQ(m_window->lblSignIn->text(), QString::fromLatin1(c.signInLabel));

    // A token is in memory or sealed, never in the clear: not in the file, nor in any box
    // or message of the program.
    QFile ini(settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    const QStringList output = boxes + messages;
    // Asks the server which tokens it issued, so the search is for the real values and not for a
    // pattern.
    for (const QJsonValue& token : QJsonDocument::fromJson(server(u"/test/tokens"_s)).array()) {
        EXPECT_FALSE(settings.contains(token.toString().toUtf8())) << "a token in the settings";
        for (const QString& text : output)
            EXPECT_FALSE(text.contains(token.toString())) << "a token in " << text.toStdString();
    }
    // Comparing with a string_view compares the text; two char pointers would be compared by
    // address.
    const bool signedIn = c.signInLabel == std::string_view("Signed in");
    // The leading newline ties the key to the start of a line. The sealed token must be there
    // exactly when the page says the user is signed in, so an ended sign-in has to remove it as
    // well.
    EXPECT_EQ(settings.contains("\nOAuthRefresh=nuv-sealed:1:"), signedIn) << settings.constData();
    if (c.listed) {
        // Dovecot's own log confirms the login method. The user name is unique to this test, so
        // entries of earlier tests cannot match.
        QFile log(qEnvironmentVariable("NUV_TEST_DOVECOT_DIR") + u"/dovecot.log"_s);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            log.readAll().contains("Login: user=<" + m_user.toUtf8() + ">, method=OAUTHBEARER"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowserSignIn, ::testing::ValuesIn(signInCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs on the same fixture without a parameter, so neither it nor SetUp may call GetParam().
TEST_F(BrowserSignIn, CancelEndsTheWaitAndATimedCheckNeverOpensTheBrowser)
{
    m_browser.arguments = {u"--wrong-state"_s};
    writeSettings(u"nuv-test-client"_s);
    startNuv();
    boxes.clear();
    m_window->btnUpdate->click();
    // Returns with the sign-in still open: the browser has finished, but its answer carried the
    // wrong state.
    settle(true);
    ASSERT_TRUE(m_window->btnCancelSignIn->isVisibleTo(m_window.get()));
    EXPECT_EQ(m_window->POP3StatusBar->currentMessage(),
              u"The browser's answer was not this sign-in's; still waiting"_s);

    m_window->btnCancelSignIn->click();
    EXPECT_FALSE(m_window->btnCancelSignIn->isVisibleTo(m_window.get()));
    EXPECT_EQ(m_window->lblSignIn->text(), u"Not signed in"_s);
    // Calls the timer's handler directly, so the test does not have to wait for the interval to
    // pass.
    m_window->Timer1Timer(m_window->Timer1);
    settle();
    // The one opening is that of the Update click; the timed check has added none.
    EXPECT_EQ(m_browser.opened, 1);
    EXPECT_TRUE(m_window->popTaskDisable->isChecked());
}

} // namespace

#include "BrowserSignInTest.moc"
