// SPDX-License-Identifier: GPL-3.0-or-later
// The notification against a notification service of the test's own, alone on a bus of the
// test's own: what reaches the service, and what of the service's signals reaches us.
#include "platform/desktop/DesktopNotification.h"
#include "NotificationTestBus.h"
#include "TurnUntil.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using nuv::test::turnUntil;

using nuv::DesktopNotification;

namespace {

// Each test drives a DesktopNotification on a private bus and then reads back, as JSON, the calls
// that a separate service process recorded. The fixture owns the bus, the service and the
// notification: startBus() has to come first, because the other two need its address and
// connection. In the other direction, a command makes the service emit a signal, SignalCounter
// tells when it was delivered, and m_actions holds what the notification made of it. Answers and
// signals are handled by the event loop, so a test turns it before it checks that something did
// not happen.
const QString Summary = QStringLiteral("You have 2 message(s) waiting");
// The body has tags, an ampersand, quotes and a line break, so that escaped text and text passed
// on as given cannot be mistaken for each other.
const QString Body = QStringLiteral("Re: <b>Tom & Jerry</b> <a href=\"http://x\">x</a>\nNext");
// Only &, < and > turn into entities; the quotes and the line break stay as they are.
const QString EscapedBody =
    QStringLiteral("Re: &lt;b&gt;Tom &amp; Jerry&lt;/b&gt; &lt;a href=\"http://x\"&gt;x&lt;/a&gt;"
                   "\nNext");

// Two pixels: opaque red and half-transparent blue.
QImage testImage()
{
    // This format keeps colour and alpha apart: the blue stays 255 beside an alpha of 128. A
    // premultiplied format would halve it, and the bytes expected below would no longer match.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 128));
    return image;
}

DesktopNotification::Sender testSender()
{
    // The image is what the service gets when no theme icon called nuv is installed.
    return {QStringLiteral("Nuv"), QStringLiteral("nuv"), QStringLiteral("nuv"), testImage()};
}

// Counts the service's signals as the bus delivers them to the test's connection, which the
// notification shares: once a signal is counted here, it has reached the notification too
// after one more turn of the event loop.
class SignalCounter : public QObject
{
    Q_OBJECT

public:
    explicit SignalCounter(QDBusConnection connection)
    {
        // The empty service name matches any sender, so a signal sent by another client than the
        // service is counted too. The slot takes no arguments, which lets it serve both signals
        // although theirs differ.
        for (const char* name : {"ActionInvoked", "NotificationClosed"})
            connection.connect(QString(), QStringLiteral("/org/freedesktop/Notifications"),
                               QStringLiteral("org.freedesktop.Notifications"), name, this,
                               SLOT(count()));
    }

    // The total runs from the counter's construction, not from the last wait: after waitFor(4),
    // one more signal is awaited with waitFor(5).
    bool waitFor(int total)
    {
        const bool arrived = turnUntil([&] { return m_count >= total; });
        QCoreApplication::processEvents();
        return arrived;
    }

private Q_SLOTS:
    void count() { ++m_count; }

private:
    int m_count = 0;
};

// Numbers rather than flags, so that an action reported twice fails a test as surely as one that
// is lost.
struct ActionCounts
{
    int defaults = 0;
    int launchMail = 0;
};

// Members are destroyed from the last to the first, so the service goes before the bus it is
// connected to, and the bus before the directory with the test's data.
class NotificationOnAPrivateBus : public testing::Test
{
protected:
    void SetUp() override
    {
        // Only the test's data directories, where no theme icon is installed unless a test
        // puts one there.
        m_savedHome = qgetenv("HOME");
        m_savedDataDirs = qgetenv("XDG_DATA_DIRS");
        // Nothing creates the home directory, so no icon can come from there; installThemeIcon()
        // writes below the system one.
        qputenv("HOME", QFile::encodeName(m_data.filePath("home")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data.filePath("system")));
    }

    void TearDown() override
    {
        // The notification goes first, while the bus and the service still run and while the
        // counters that its handlers write to still exist.
        m_notification.reset();
        qputenv("HOME", m_savedHome);
        qputenv("XDG_DATA_DIRS", m_savedDataDirs);
    }

    void startBus(const QStringList& activatedServiceArguments = {})
    {
        // A failed assertion leaves only this helper, not the test that called it: the test goes
        // on, already marked as failed.
        ASSERT_TRUE(m_bus.start(activatedServiceArguments)) << "dbus-daemon did not start";
    }

    void startService(const QStringList& arguments = {})
    {
        ASSERT_TRUE(m_service.start(m_bus.address(), arguments))
            << "notification-service.py did not start";
    }

    DesktopNotification& notification()
    {
        // Made on first use, because the connection exists only once the bus has started. Later
        // calls return the same object, which therefore still knows the notification it showed
        // before; a test may also call this before there is any service.
        if (!m_notification) {
            m_notification =
                std::make_unique<DesktopNotification>(testSender(), m_bus.connection());
            QObject::connect(m_notification.get(), &DesktopNotification::defaultActionInvoked,
                             [this] { ++m_actions.defaults; });
            QObject::connect(m_notification.get(), &DesktopNotification::launchMailInvoked,
                             [this] { ++m_actions.launchMail; });
        }
        return *m_notification;
    }

    // Shows summary and waits for the service to record it: the count-th Notify so far.
    QJsonObject shown(const QString& summary, qsizetype count)
    {
        notification().show(summary, Body);
        // On a time-out the caller gets an empty object, whose id reads as 0. count is the total
        // since the service started, so the second show of a test passes 2 and gets the entry at
        // index 1.
        if (!m_service.waitForCalls("Notify", count))
            return {};
        return m_service.calls("Notify").at(count - 1);
    }

    void installThemeIcon(const QString& name)
    {
        // hicolor is the theme that icon lookups fall back to, so the icon is found whatever theme
        // is set. The file stays empty: the test expects the icon's name to be sent, not its
        // pixels.
        const QString apps = m_data.filePath("system/icons/hicolor/48x48/apps");
        ASSERT_TRUE(QDir().mkpath(apps));
        QFile icon(apps + '/' + name + ".png");
        ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_data;
    QByteArray m_savedHome;
    QByteArray m_savedDataDirs;
    PrivateBus m_bus;
    NotificationService m_service;
    std::unique_ptr<DesktopNotification> m_notification;
    ActionCounts m_actions;
};

// The capabilities and the installed icon are what a case sets up; body, appIcon and imageSent are
// what the service must then receive. In the cases below, either the icon is named or the image is
// sent, not both.
struct ShownCase
{
    const char* name;
    const char* capabilities;
    bool themeIconInstalled;
    QString body;
    const char* appIcon;
    bool imageSent;
};

// Without this, GoogleTest would print a failing case as raw bytes.
void PrintTo(const ShownCase& shownCase, std::ostream* out)
{
    *out << shownCase.name;
}

// The fixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class ShownNotification : public NotificationOnAPrivateBus,
                          public testing::WithParamInterface<ShownCase>
{
};

TEST_P(ShownNotification, CarriesSummaryBodyIconHintsAndActions)
{
    const ShownCase& shownCase = GetParam();
    // Installed before the notification exists, so the icon is there whenever it is looked up.
    if (shownCase.themeIconInstalled)
        installThemeIcon("nuv");
    startBus();
    startService({"--capabilities", shownCase.capabilities});

    const QJsonObject notify = shown(Summary, 1);
    ASSERT_FALSE(notify.isEmpty()) << "the service got no notification";

    // The types matter as much as the values: replaces_id has to go out as an unsigned number (u)
    // and the time-out as a signed one (i), or the call would not have the signature of Notify.
    EXPECT_EQ(notify.value("signature").toString(), "susssasa{sv}i");
    EXPECT_EQ(notify.value("app_name").toString(), "Nuv");
    EXPECT_EQ(notify.value("replaces_id").toInt(), 0);
    EXPECT_EQ(notify.value("summary").toString(), Summary);
    EXPECT_EQ(notify.value("body").toString(), shownCase.body);
    EXPECT_EQ(notify.value("app_icon").toString(), shownCase.appIcon);
    // The list alternates between an action's key, which comes back in ActionInvoked, and the
    // label shown for it.
    EXPECT_EQ(notify.value("actions").toArray(),
              QJsonArray({"default", "Open", "launch-mail", "Launch Mail"}));
    // -1 leaves it to the service how long the notification stays.
    EXPECT_EQ(notify.value("expire_timeout").toInt(), -1);
    const QJsonObject hints = notify.value("hints").toObject();
    EXPECT_EQ(hints.value("desktop-entry").toObject(),
              QJsonObject({{"signature", "s"}, {"value", "nuv"}}));
    EXPECT_EQ(hints.value("suppress-sound").toObject(),
              QJsonObject({{"signature", "b"}, {"value", true}}));
    // Two pixels of 4 bytes make a row stride of 8. In the bytes, ff0000ff is the opaque red pixel
    // and 0000ff80 the blue one, whose alpha of 128 is 80 in hexadecimal.
    if (shownCase.imageSent) {
        // Width, height, row stride, alpha, bits per sample, channels, RGBA bytes.
        EXPECT_EQ(hints.value("image-data").toObject(),
                  QJsonObject({{"signature", "(iiibiiay)"},
                               {"value", QJsonArray({2, 1, 8, true, 8, 4, "ff0000ff0000ff80"})}}));
    } else {
        EXPECT_FALSE(hints.contains("image-data"));
    }
}

// The second and third cases each change one thing from the first: without body-markup the body
// must arrive unescaped, since the service would show the entities as text, and with the icon
// installed its name takes the place of the image.
INSTANTIATE_TEST_SUITE_P(
    Services, ShownNotification,
    testing::Values(ShownCase{"MarkupGetsEscapedBodyAndImage", "actions,body,body-markup", false,
                              EscapedBody, "", true},
                    ShownCase{"NoMarkupGetsBodyAsGiven", "actions,body", false, Body, "", true},
                    ShownCase{"InstalledThemeIconIsNamed", "actions,body,body-markup", true,
                              EscapedBody, "nuv", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationOnAPrivateBus, EachShowReplacesThePreviousAndWithdrawClosesItOnce)
{
    startBus();
    startService();
    const int first = shown("first", 1).value("id").toInt();
    // 0 stands for no notification in replaces_id, so with an id of 0 the next check could pass
    // without anything being replaced.
    ASSERT_NE(first, 0);
    EXPECT_EQ(shown("second", 2).value("replaces_id").toInt(), first);
    // A withdrawal made while the second show's answer is on its way waits for it, and the
    // third show would take its place: a later request replaces a waiting one. The service
    // answers in turn, so its answer to a ping comes after the one to the second show.
    const QDBusMessage ping = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/",
                                                             "org.freedesktop.DBus.Peer", "Ping");
    // The blocking call returns with the ping's answer, by which time the one to the second show
    // has been received as well; turning the loop then hands it to the notification.
    ASSERT_EQ(m_bus.connection().call(ping).type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();

    notification().withdraw();
    // The second withdrawal has nothing left to close, so the sequence below has to show a single
    // CloseNotification.
    notification().withdraw();
    const QJsonObject afterWithdraw = shown("third", 3);
    // A withdrawn notification must not be replaced: its id was given up, and the third show
    // starts a new one.
    EXPECT_EQ(afterWithdraw.value("replaces_id").toInt(), 0);

    QStringList sequence;
    // A call without an id, such as GetCapabilities, is listed with 0.
    for (const QJsonObject& call : m_service.calls())
        sequence << call.value("call").toString() + ' ' + QString::number(call.value("id").toInt());
    // The order is checked as well as the calls: capabilities are asked once for all three shows,
    // both early shows carry the same id, and the close comes before the third. The first arg()
    // fills every %1.
    EXPECT_EQ(sequence.join(", "), QStringLiteral("GetCapabilities 0, Notify %1, Notify %1, "
                                                  "CloseNotification %1, Notify %2")
                                       .arg(first)
                                       .arg(afterWithdraw.value("id").toInt()));
}

TEST_F(NotificationOnAPrivateBus, ActionsOfTheCurrentNotificationFromTheServiceOnlyReachUs)
{
    startBus();
    startService();
    const int id = shown(Summary, 1).value("id").toInt();
    SignalCounter counter(m_bus.connection());

    // The same signal from another client on the bus than the service.
    m_bus.connection().send(QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications",
                                                       "ActionInvoked")
                            << uint(id) << QStringLiteral("default"));
    // An id that the notification never got, as if it belonged to another program's notification.
    ASSERT_TRUE(m_service.command(QStringLiteral("invoke %1 default").arg(id + 100)));
    ASSERT_TRUE(m_service.command(QStringLiteral("invoke %1 launch-mail").arg(id)));
    ASSERT_TRUE(m_service.command(QStringLiteral("invoke %1 no-such-action").arg(id)));
    // Four signals are due: the forged one, the one with the foreign id, launch-mail and the
    // unknown action. Only launch-mail may get through, and counting all four first makes the zero
    // for the default action mean refused rather than not yet arrived.
    ASSERT_TRUE(counter.waitFor(4));
    EXPECT_EQ(m_actions.defaults, 0);
    EXPECT_EQ(m_actions.launchMail, 1);

    // The same action with the right id and sender does get through, so the zero above did not
    // come from a notification that hears nothing.
    ASSERT_TRUE(m_service.command(QStringLiteral("invoke %1 default").arg(id)));
    ASSERT_TRUE(counter.waitFor(5));
    EXPECT_EQ(m_actions.defaults, 1);
    EXPECT_EQ(m_actions.launchMail, 1);
}

TEST_F(NotificationOnAPrivateBus, NotificationClosedByTheUserIsForgotten)
{
    startBus();
    startService();
    const int id = shown(Summary, 1).value("id").toInt();
    SignalCounter counter(m_bus.connection());
    ASSERT_TRUE(m_service.command(QStringLiteral("dismiss %1").arg(id)));
    // The one signal awaited is NotificationClosed; once it is handled, the id is forgotten.
    ASSERT_TRUE(counter.waitFor(1));

    // Nothing left to close, and nothing to replace.
    notification().withdraw();
    EXPECT_EQ(shown(Summary, 2).value("replaces_id").toInt(), 0);
    // Checked only after the second Notify has arrived: a close sent by withdraw() would have gone
    // out before it and would be recorded by now.
    EXPECT_TRUE(m_service.calls("CloseNotification").isEmpty());
    // Its actions are no longer ours.
    ASSERT_TRUE(m_service.command(QStringLiteral("invoke %1 default").arg(id)));
    // The total is 2 because the counter has already counted the closing.
    ASSERT_TRUE(counter.waitFor(2));
    EXPECT_EQ(m_actions.defaults, 0);
}

TEST_F(NotificationOnAPrivateBus, ShowsMadeWhileTheServiceHasNotAnsweredWaitAndTheLatestReplaces)
{
    startBus();
    // With --hold the service records a Notify but keeps its answer back until it is told to
    // release it.
    startService({"--hold"});
    notification().show("first", Body);
    ASSERT_TRUE(m_service.waitForCalls("Notify", 1));
    // The record has the id although the answer is still held, so the test knows it before the
    // notification does.
    const int first = m_service.calls("Notify").at(0).value("id").toInt();

    // The event loop goes on while the service keeps its answer.
    notification().show("second", Body);
    notification().show("third", Body);
    ASSERT_TRUE(m_service.command("release"));
    // The second call has to be the show of "third": "second" was still waiting when "third" took
    // its place, and is never sent.
    ASSERT_TRUE(m_service.waitForCalls("Notify", 2));
    const QJsonObject latest = m_service.calls("Notify").at(1);
    EXPECT_EQ(latest.value("summary").toString(), "third");
    EXPECT_EQ(latest.value("replaces_id").toInt(), first);

    notification().withdraw();
    ASSERT_TRUE(m_service.waitForCalls("CloseNotification", 1));
    // Counted after the close has arrived, so a late Notify for "second" would have been seen.
    EXPECT_EQ(m_service.calls("Notify").size(), 2);
}

TEST_F(NotificationOnAPrivateBus, LxqtsNarrowPopupsGetTheBodyInFoldedLines)
{
    startBus();
    // The name the service reports is what selects folding; the other tests leave it out and get
    // their bodies unfolded.
    startService({"--name", "lxqt-notificationd"});
    const QJsonObject notify = shown(Summary, 1);
    // The break replaces the space before href. The line before it is 44 characters as sent but 25
    // as shown, since each entity counts as one character.
    EXPECT_EQ(
        notify.value("body").toString(),
        "Re: &lt;b&gt;Tom &amp; Jerry&lt;/b&gt; &lt;a\nhref=\"http://x\"&gt;x&lt;/a&gt;\nNext");
}

TEST_F(NotificationOnAPrivateBus, TheEndTakesAwayANotificationWhoseIdIsStillOnItsWay)
{
    startBus();
    startService({"--hold"});
    notification().show("first", Body);
    ASSERT_TRUE(m_service.waitForCalls("Notify", 1));

    // The answer with the id comes once the event loop no longer turns: the program ends.
    m_service.send("release");
    // The destructor runs before the loop has handed over the id, and a close with that very id
    // must still reach the service, or the notification would outlive the program.
    m_notification.reset();
    ASSERT_TRUE(m_service.waitForCalls("CloseNotification", 1));
    EXPECT_EQ(m_service.calls("CloseNotification").at(0).value("id"),
              m_service.calls("Notify").at(0).value("id"));
}

// Records what Qt and we log meanwhile.
class LogCapture
{
public:
    // The handler is a plain function without an object, so the messages go to a static list. All
    // captures share it, hence the clearing, and only one may be active at a time.
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::record)) { lines().clear(); }
    // Until the previous handler is back, messages are only recorded and not printed.
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        lines() << message;
    }

    QtMessageHandler m_previous;
};

TEST_F(NotificationOnAPrivateBus, WithoutAServiceNothingHappensAndOneThatComesLaterIsUsed)
{
    // Declared first, so that it covers the unconnected notification as well as the one on the
    // bus.
    LogCapture log;
    DesktopNotification unconnected(testSender(), QDBusConnection("nuv-no-such-connection"));
    unconnected.show(Summary, Body);
    unconnected.withdraw();

    startBus();
    // There is a bus by now, but nobody owns the service's name and the bus has no service to
    // start, so these requests reach no one.
    notification().show("first", Body);
    notification().withdraw();
    notification().show("second", Body);
    startService();

    // The count is 1 because "first" and "second" must not be kept for the service that came
    // later.
    const QJsonObject notify = shown("third", 1);
    EXPECT_EQ(notify.value("summary").toString(), "third");
    EXPECT_EQ(notify.value("replaces_id").toInt(), 0);
    EXPECT_EQ(m_service.calls("Notify").size(), 1);
    EXPECT_TRUE(m_service.calls("CloseNotification").isEmpty());
    SignalCounter counter(m_bus.connection());
    ASSERT_TRUE(
        m_service.command(QStringLiteral("invoke %1 default").arg(notify.value("id").toInt())));
    // The notification was created before the service, so this shows that it follows whoever owns
    // the name now and not only an owner present at its creation.
    ASSERT_TRUE(counter.waitFor(1));
    EXPECT_EQ(m_actions.defaults, 1) << "the later service's signals do not reach us";
    EXPECT_TRUE(LogCapture::lines().isEmpty()) << qPrintable(LogCapture::lines().join('\n'));
}

TEST_F(NotificationOnAPrivateBus, ServiceThatRestartsIsAskedAgainAndNothingOfItsPastIsReplaced)
{
    startBus();
    startService();
    ASSERT_FALSE(shown("before", 1).isEmpty());
    // The watcher has to be in place before the service stops, or the loss of the name could be
    // missed and the count would stay at 1.
    QDBusServiceWatcher owner("org.freedesktop.Notifications", m_bus.connection(),
                              QDBusServiceWatcher::WatchForOwnerChange);
    int ownerChanges = 0;
    QObject::connect(&owner, &QDBusServiceWatcher::serviceOwnerChanged, [&] { ++ownerChanges; });
    m_service.stop();

    NotificationService restarted;
    ASSERT_TRUE(restarted.start(m_bus.address(), {"--capabilities", "actions,body"}));
    // Two changes: the old service loses the name and the new one takes it. The turn of the loop
    // after that lets the notification, on the same connection, handle the second one too.
    ASSERT_TRUE(turnUntil([&] { return ownerChanges == 2; }));
    QCoreApplication::processEvents();
    notification().show("after", Body);
    ASSERT_TRUE(restarted.waitForCalls("Notify", 1));
    const QJsonObject notify = restarted.calls("Notify").first();
    EXPECT_EQ(notify.value("replaces_id").toInt(), 0);
    // The first service took markup and the new one does not. If the old capabilities were still
    // in use, the body would arrive escaped.
    EXPECT_EQ(notify.value("body").toString(), Body)
        << "the new service's capabilities were not asked";
}

TEST_F(NotificationOnAPrivateBus, ServiceThatTheBusStartsIsStartedByTheFirstShow)
{
    const QString records = m_data.filePath("activated.jsonl");
    // The bus starts this service, not the test, so its output cannot be read here; it records its
    // calls in a file instead.
    startBus({"--record", records});
    notification().show(Summary, Body);
    ASSERT_TRUE(turnUntil([&] { return !recordedCalls(records, "Notify").isEmpty(); }))
        << "the bus did not start the service, or it got no notification";
    EXPECT_EQ(recordedCalls(records, "Notify").first().value("summary").toString(), Summary);
}

TEST_F(NotificationOnAPrivateBus, HostileTextArrivesBoundedAndInert)
{
    startBus();
    startService();
    QString summary;
    QString body;
    // This gives a summary of 1,000,000 characters and a body of about 2,200,000, far above both
    // bounds.
    for (int i = 0; i < 100000; ++i) {
        summary += QStringLiteral("Subject\n\r\t");
        body += QStringLiteral("<a href=\"x\">&amp;</a>");
        // Runs through all the control characters from 0 to 31, the null character included.
        body += QChar(i % 32);
    }
    // Half of a surrogate pair, which is no character by itself and has no valid UTF-8 form, as
    // D-Bus strings need.
    body += QChar(0xd800);
    notification().show(summary, body);
    ASSERT_TRUE(m_service.waitForCalls("Notify", 1));
    const QJsonObject notify = m_service.calls("Notify").first();
    const QString shownSummary = notify.value("summary").toString();
    const QString shownBody = notify.value("body").toString();
    EXPECT_LE(shownSummary.size(), 256);
    // Each control character becomes a space of its own: line feed, carriage return and tab give
    // three.
    EXPECT_TRUE(shownSummary.startsWith("Subject   Subject   "))
        << qPrintable(shownSummary.left(40));
    EXPECT_LE(shownBody.size(), 8192);
    // An entity in the text is escaped again, so &amp; arrives as &amp;amp; and is shown just as
    // it was written. The space after the closing tag was the null character.
    EXPECT_TRUE(shownBody.startsWith("&lt;a href=\"x\"&gt;&amp;amp;&lt;/a&gt; &lt;a"))
        << qPrintable(shownBody.left(60));
    EXPECT_FALSE(shownBody.contains('<'));
    // The ellipsis marks the body as cut, and the bound of 8192 includes it.
    EXPECT_TRUE(shownBody.endsWith(QChar(0x2026)));
}

} // namespace

#include "DesktopNotificationTest.moc"
