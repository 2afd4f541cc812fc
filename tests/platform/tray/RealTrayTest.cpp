// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon in real trays under Xvfb: the probe program adds an icon, the test finds
// its green square on the screen and clicks it with xdotool as a person would, and reads
// the callbacks that the probe prints.
#include "MenuEntryText.h"
#include "tests/support/QtPrinters.h"
#include "tray/PrivateSniTray.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

// For what a loaded machine may take (a probe's first icon in a new host took over 10 s
// with two test runs at once); only a failing test waits this long.
constexpr int waitMs = 30000;
// The start scripts wait up to 30 s each for Xvfb and for their tray.
constexpr int startMs = 65000;

// Skips the test, or fails it where every service must be there, when the variable that
// names the service is not set.
#define NEED_SERVICE(variable, what)                                                               \
    do {                                                                                           \
        if (qEnvironmentVariableIsEmpty(variable)) {                                               \
            if (qgetenv("NUV_TEST_SERVICES") == "1")                                               \
                FAIL() << variable << " is not set: no " << what;                                  \
            GTEST_SKIP() << "needs " << what << " (" << variable << ", from tests/support/tray)";  \
        }                                                                                          \
    } while (false)

QString runTool(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(waitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The centre of the probe's icon on the screen, found by its colour, once it is drawn.
std::optional<QPoint> findIcon(const QString& display)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        QProcess import;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        import.setProcessEnvironment(env);
        import.start("import", {"-window", "root", "png:-"});
        import.waitForFinished(waitMs);
        const QImage screen = QImage::fromData(import.readAllStandardOutput(), "PNG");
        QRect found;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.pixel(x, y) == qRgb(0x1F, 0xA8, 0x3C))
                    found |= QRect(x, y, 1, 1);
        if (found.width() >= 8 && found.height() >= 8)
            return found.center();
        QThread::msleep(200);
    }
    return std::nullopt;
}

class TrayProbe
{
public:
    // dataHome, when given, is the probe's XDG_DATA_HOME, where it finds icon themes.
    TrayProbe(const QString& display, const QString& sessionBus, const QString& dataHome = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
        if (!dataHome.isEmpty())
            env.insert("XDG_DATA_HOME", dataHome);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(NUV_TRAY_PROBE, QStringList());
        m_process.waitForStarted();
    }
    ~TrayProbe()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool waitUntilInTray(int ms = waitMs) { return waitForLine("in-tray", ms); }

    // Gives the probe a command and waits until it has carried it out.
    bool send(const QString& command)
    {
        m_process.write(command.toUtf8() + "\n");
        return waitForLine("did " + command, waitMs);
    }

    // The mouse messages of the callbacks that arrive within the given time.
    QStringList callbacks(int ms)
    {
        waitForLine(QString(), ms);
        QStringList messages;
        for (const QString& line : std::exchange(m_lines, {}))
            if (line.startsWith("callback 1 "))
                messages << line.mid(11);
        return messages;
    }

    // Whether the probe has printed the line at any time so far.
    bool sawLine(const QString& line) const { return m_seen.contains(line); }

    bool waitForLine(const QString& wanted, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            m_process.waitForReadyRead(50);
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                m_seen << line;
            }
            if (!wanted.isEmpty() && m_lines.contains(wanted))
                return true;
        }
        return false;
    }

private:
    QProcess m_process;
    QStringList m_lines;
    QStringList m_seen;
};

// Longer than any desktop's double-click interval, so that clicks stay apart.
constexpr int settleMs = 1200;

void click(const QString& display, QPoint at, const QStringList& clickArguments)
{
    runTool(display, "xdotool",
            QStringList{"mousemove", QString::number(at.x()), QString::number(at.y()), "click"} +
                clickArguments);
}

// A session bus address that reaches nothing, so that Qt takes the XEmbed tray.
const QString noSessionBus = QStringLiteral("unix:path=/nonexistent/nuv-no-bus");

} // namespace

TEST(XEmbedTray, RightPressDoubleClickAndMiddleClickReachTheCallback)
{
    NEED_SERVICE("NUV_TEST_XEMBED_DISPLAY", "a display with an XEmbed tray (trayer)");
    const QString display = qEnvironmentVariable("NUV_TEST_XEMBED_DISPLAY");
    TrayProbe probe(display, noSessionBus);
    ASSERT_TRUE(probe.waitUntilInTray());
    const std::optional<QPoint> icon = findIcon(display);
    ASSERT_TRUE(icon) << "the icon's picture is not on the screen";

    click(display, *icon, {"3"});
    EXPECT_EQ(probe.callbacks(settleMs), QStringList{"204"}) << "right press";
    // The owner opens its menu on the callback; the tray must not open one as well.
    EXPECT_FALSE(probe.sawLine("menu-opened")) << "Qt opened the icon's menu itself";
    click(display, *icon, {"--repeat", "2", "--delay", "80", "1"});
    EXPECT_EQ(probe.callbacks(settleMs), (QStringList{"201", "203"})) << "double click";
    click(display, *icon, {"1"});
    EXPECT_EQ(probe.callbacks(settleMs), QStringList{"201"}) << "single click";
    click(display, *icon, {"2"});
    EXPECT_EQ(probe.callbacks(settleMs), QStringList{"207"}) << "middle click";
}

struct LateTray
{
    const char* name;
    const char* startScript;
    bool ownSessionBus;
};

void PrintTo(const LateTray& tray, std::ostream* out)
{
    *out << tray.name;
}

class TrayThatStartsLater : public ::testing::TestWithParam<LateTray>
{
};

// The panel may come up after the program: the icon must reach the tray once it is there.
// Each case has a display of its own, on which the tray starts only after the icon is added.
TEST_P(TrayThatStartsLater, GetsTheIconOnceItIsThere)
{
    NEED_SERVICE("NUV_TEST_XEMBED_DISPLAY", "Xvfb and the tray hosts (NUV_TEST_XEMBED_DISPLAY)");
    const LateTray& tray = GetParam();
    QTemporaryDir xvfbDir;
    ASSERT_TRUE(xvfbDir.isValid());
    const QString support = NUV_TRAY_SUPPORT_DIR;
    const QString display = runTool({}, support + "/start-xvfb.sh", {xvfbDir.path()});
    ASSERT_TRUE(display.startsWith(':')) << "Xvfb did not start";
    QString trayDir;
    struct Cleanup
    {
        QString support, xvfbDir;
        QString* trayDir;
        ~Cleanup()
        {
            if (!trayDir->isEmpty())
                QProcess::execute(support + "/stop-tray.sh", {*trayDir});
            QProcess::execute(support + "/stop-tray.sh", {xvfbDir});
        }
    } cleanup{support, xvfbDir.path(), &trayDir};

    QString sessionBus = noSessionBus;
    if (tray.ownSessionBus) {
        const QStringList bus =
            runTool(display, "dbus-daemon",
                    {"--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"})
                .split('\n');
        ASSERT_EQ(bus.size(), 2) << "dbus-daemon did not start";
        sessionBus = bus[0];
        QFile pids(xvfbDir.filePath("pids"));
        ASSERT_TRUE(pids.open(QIODevice::Append));
        pids.write(bus[1].toUtf8() + "\n");
    }

    TrayProbe probe(display, sessionBus);
    EXPECT_FALSE(probe.waitUntilInTray(1500)) << "in a tray while there is none";

    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NUV_TRAY_SESSION_BUS", sessionBus);
    start.setProcessEnvironment(env);
    start.start(support + "/" + tray.startScript, {display});
    start.waitForFinished(startMs);
    for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split('\n'))
        if (line.startsWith("export NUV_TRAY_DIR="))
            trayDir = line.section('\'', 1, 1);
    ASSERT_FALSE(trayDir.isEmpty()) << tray.startScript << " did not start its tray";

    ASSERT_TRUE(probe.waitUntilInTray());
    const std::optional<QPoint> icon = findIcon(display);
    ASSERT_TRUE(icon) << "the icon's picture is not on the screen";
    click(display, *icon, {"--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(probe.callbacks(settleMs).contains("203"));
}

INSTANTIATE_TEST_SUITE_P(Trays, TrayThatStartsLater,
                         ::testing::Values(LateTray{"XEmbed", "start-xembed-tray.sh", false},
                                           LateTray{"StatusNotifier", "start-sni-tray.sh", true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The bus name under which the watcher lists the probe's item.
QString registeredItem()
{
    const QString reply =
        runTool(qEnvironmentVariable("NUV_TEST_SNI_DISPLAY"), "dbus-send",
                {"--session", "--print-reply=literal", "--dest=org.kde.StatusNotifierWatcher",
                 "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                 "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"});
    const QStringList words = reply.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (const QString& word : words)
        if (word.startsWith(':') || word.startsWith("org.kde.StatusNotifierItem"))
            return word.section('/', 0, 0);
    return {};
}

} // namespace

TEST(StatusNotifierTray, DoubleClickIsOneDoubleClickAndTheHostsMenuCallARightPress)
{
    NEED_SERVICE("NUV_TEST_SNI", "a StatusNotifierItem tray (gtk-sni-tray-standalone)");
    const QString display = qEnvironmentVariable("NUV_TEST_SNI_DISPLAY");
    TrayProbe probe(display, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_TRUE(probe.waitUntilInTray());
    const std::optional<QPoint> icon = findIcon(display);
    ASSERT_TRUE(icon) << "the icon's picture is not on the screen";

    // The host sends an Activate for each press and one more for the double click itself.
    click(display, *icon, {"--repeat", "2", "--delay", "80", "1"});
    const QStringList doubleClick = probe.callbacks(settleMs);
    EXPECT_EQ(doubleClick.count("203"), 1) << doubleClick.join(' ').toStdString();
    EXPECT_FALSE(doubleClick.contains("204"));
    click(display, *icon, {"1"});
    EXPECT_EQ(probe.callbacks(settleMs), QStringList{"201"}) << "single click";
    // A middle click is SecondaryActivate, which hosts without a menu of their own also send
    // to ask for the menu.
    click(display, *icon, {"2"});
    EXPECT_EQ(probe.callbacks(settleMs), QStringList{"204"}) << "middle click";

    // A host that draws no menu of its own calls ContextMenu on a right click instead.
    const QString item = registeredItem();
    ASSERT_FALSE(item.isEmpty()) << "the watcher lists no item";
    runTool(display, "dbus-send",
            {"--session", "--print-reply", "--dest=" + item, "/StatusNotifierItem",
             "org.kde.StatusNotifierItem.ContextMenu", QString("int32:%1").arg(icon->x()),
             QString("int32:%1").arg(icon->y())});
    EXPECT_EQ(probe.callbacks(settleMs), QStringList{"204"}) << "right press";
}

namespace {

// A StatusNotifierItem tray of the test's own: its own Xvfb, session bus, watcher and host,
// so that no other test's icon shows in it.
class PrivateStatusNotifierTray
{
public:
    PrivateStatusNotifierTray()
    {
        if (!m_tray.bus().isEmpty())
            m_connection = QDBusConnection::connectToBus(m_tray.bus(), "nuv-private-sni-tray");
    }
    ~PrivateStatusNotifierTray() { QDBusConnection::disconnectFromBus("nuv-private-sni-tray"); }

    bool isRunning() const { return !m_tray.dir().isEmpty() && m_connection.isConnected(); }
    QString display() const { return m_tray.display(); }
    QString bus() const { return m_tray.bus(); }

    // Delivers the item's signal of that name to the receiver's slot.
    bool connectItemSignal(const QString& item, const QString& name, QObject* receiver,
                           const char* slot)
    {
        return m_connection.connect(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", name,
                                    receiver, slot);
    }

    // The value of a D-Bus property, or an invalid variant.
    QVariant property(const QString& service, const QString& path, const QString& interface,
                      const QString& name) const
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        get << interface << name;
        const QDBusMessage reply = m_connection.call(get, QDBus::Block, waitMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    }

    // The one item the watcher lists, as its bus name.
    QString item() const
    {
        const QStringList items =
            property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                     "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
                .toStringList();
        return items.size() == 1 ? items.first().section('/', 0, 0) : QString();
    }

    // The items of the menu that the item exports, read as a host reads them, one line each:
    // the label, then what differs from an enabled plain item; "---" for a separator.
    QStringList menuItems(const QString& item, const QString& menuPath) const
    {
        QDBusMessage getLayout =
            QDBusMessage::createMethodCall(item, menuPath, "com.canonical.dbusmenu", "GetLayout");
        getLayout << 0 << -1 << QStringList();
        const QDBusMessage reply = m_connection.call(getLayout, QDBus::Block, waitMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return {"no layout: " + reply.errorMessage()};
        QStringList lines;
        const QDBusArgument root = qvariant_cast<QDBusArgument>(reply.arguments().at(1));
        root.beginStructure();
        int id = 0;
        QVariantMap properties;
        root >> id >> properties;
        root.beginArray();
        while (!root.atEnd()) {
            QDBusVariant child;
            root >> child;
            lines << describe(qvariant_cast<QDBusArgument>(child.variant()));
        }
        root.endArray();
        root.endStructure();
        return lines;
    }

private:
    static QString describe(const QDBusArgument& node)
    {
        int id = 0;
        QVariantMap properties;
        node.beginStructure();
        node >> id >> properties;
        node.beginArray();
        const bool hasChildren = !node.atEnd();
        while (!node.atEnd()) {
            QDBusVariant child;
            node >> child;
        }
        node.endArray();
        node.endStructure();
        QString line = menuEntryText(properties);
        if (hasChildren)
            line += " [submenu]";
        return line;
    }

    nuv::test::PrivateSniTray m_tray{QStringLiteral(NUV_TRAY_SUPPORT_DIR), startMs};
    QDBusConnection m_connection{QString()};
};

} // namespace

// The host draws the item's own menu on a real right click: the items as they are at that
// moment, and a chosen item runs its action; no right-press callback comes, so the owner
// opens no second menu.
TEST(StatusNotifierTray, HostDrawsTheExportedMenuAndItsItemsRunTheirActions)
{
    NEED_SERVICE("NUV_TEST_SNI", "a StatusNotifierItem tray (gtk-sni-tray-standalone)");
    PrivateStatusNotifierTray tray;
    ASSERT_TRUE(tray.isRunning()) << "start-sni-tray.sh did not start a tray of its own";
    TrayProbe probe(tray.display(), tray.bus());
    ASSERT_TRUE(probe.waitUntilInTray());
    const std::optional<QPoint> icon = findIcon(tray.display());
    ASSERT_TRUE(icon) << "the icon's picture is not on the screen";

    QString item;
    QElapsedTimer clock;
    clock.start();
    while (item.isEmpty() && clock.elapsed() < waitMs)
        item = tray.item();
    ASSERT_FALSE(item.isEmpty()) << "the watcher lists no item";
    const QString menuPath =
        qvariant_cast<QDBusObjectPath>(
            tray.property(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu"))
            .path();
    ASSERT_EQ(menuPath, "/MenuBar") << "the item exports no menu";
    EXPECT_EQ(tray.menuItems(item, menuPath),
              (QStringList{"First", "Off [disabled]", "Mark [checkmark on]", "---", "Flip"}));

    click(tray.display(), *icon, {"3"});
    ASSERT_TRUE(probe.waitForLine("menu-opened", waitMs)) << "the host drew no menu";
    // The first sensitive item, then past the disabled one and the separator to "Flip".
    runTool(tray.display(), "xdotool", {"key", "--delay", "100", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(probe.waitForLine("chose Flip", waitMs)) << "the host's menu did not run Flip";
    EXPECT_FALSE(probe.callbacks(settleMs).contains("204")) << "a right-press callback came too";
    EXPECT_EQ(tray.menuItems(item, menuPath),
              (QStringList{"First", "Off", "Mark [checkmark off]", "---", "Flip"}));
}

namespace {

// The statuses that an item's NewStatus signals carry, and the names of its other signals,
// as a host hears them.
class StatusSignals : public QObject
{
    Q_OBJECT

public:
    bool listen(PrivateStatusNotifierTray& tray, const QString& item)
    {
        return tray.connectItemSignal(item, "NewStatus", this, SLOT(newStatus(QString))) &&
               tray.connectItemSignal(item, "NewIcon", this, SLOT(newIcon())) &&
               tray.connectItemSignal(item, "NewAttentionIcon", this, SLOT(newAttentionIcon())) &&
               tray.connectItemSignal(item, "NewToolTip", this, SLOT(newToolTip()));
    }

    // The statuses received so far, once there are at least count of them or the wait ends.
    QStringList waitFor(qsizetype count)
    {
        QElapsedTimer clock;
        clock.start();
        while (statuses.size() < count && clock.elapsed() < waitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return statuses;
    }

    // The other signals that came within the time, by name.
    QStringList othersWithin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return std::exchange(others, {});
    }

public Q_SLOTS:
    void newStatus(const QString& status) { statuses << status; }
    void newIcon() { others << "NewIcon"; }
    void newAttentionIcon() { others << "NewAttentionIcon"; }
    void newToolTip() { others << "NewToolTip"; }

private:
    QStringList statuses;
    QStringList others;
};

// A folder of icon themes whose hicolor holds the program's icon, as an install leaves it.
bool installProgramIcon(const QString& iconsDir)
{
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    QFile index(iconsDir + "/hicolor/index.theme");
    return QDir().mkpath(iconsDir + "/hicolor/48x48/apps") &&
           picture.save(iconsDir + "/hicolor/48x48/apps/nuv.png") &&
           index.open(QIODevice::WriteOnly) &&
           index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                       "[48x48/apps]\nSize=48\nType=Fixed\n") > 0;
}

} // namespace

// The host reads whether mail is waiting from the item's status, which the owner sets and
// the item announces; the title is the program's, the program's own picture is named by the
// theme icon that the desktop has installed for it, and a screen reader reads the tip. A new
// picture, as each step of the blink, is announced by NewIcon alone, and the same picture
// again by nothing.
TEST(StatusNotifierTray, ItemSaysWhenMailIsWaitingUnderTheProgramsTitleAndIcon)
{
    NEED_SERVICE("NUV_TEST_SNI", "a StatusNotifierItem tray (gtk-sni-tray-standalone)");
    QTemporaryDir dataHome;
    ASSERT_TRUE(installProgramIcon(dataHome.filePath("icons")));
    PrivateStatusNotifierTray tray;
    ASSERT_TRUE(tray.isRunning()) << "start-sni-tray.sh did not start a tray of its own";
    TrayProbe probe(tray.display(), tray.bus(), dataHome.path());
    ASSERT_TRUE(probe.waitUntilInTray());

    QString item;
    QElapsedTimer clock;
    clock.start();
    while (item.isEmpty() && clock.elapsed() < waitMs)
        item = tray.item();
    ASSERT_FALSE(item.isEmpty()) << "the watcher lists no item";
    const auto itemProperty = [&](const QString& name) {
        return tray.property(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", name)
            .toString();
    };
    EXPECT_EQ(itemProperty("Title"), "Nuv");
    EXPECT_EQ(itemProperty("Status"), "Active");
    EXPECT_EQ(itemProperty("IconName"), "") << "the probe's own picture has no theme icon";
    EXPECT_EQ(itemProperty("Category"), "Communications");
    EXPECT_EQ(itemProperty("IconAccessibleDesc"), "Nuv tray probe");
    EXPECT_EQ(itemProperty("AttentionAccessibleDesc"), "Nuv tray probe");

    StatusSignals statuses;
    ASSERT_TRUE(statuses.listen(tray, item));
    ASSERT_TRUE(probe.send("attention on"));
    EXPECT_EQ(statuses.waitFor(1), QStringList{"NeedsAttention"});
    EXPECT_EQ(itemProperty("Status"), "NeedsAttention");

    ASSERT_TRUE(probe.send("icon MAINICON"));
    EXPECT_EQ(itemProperty("IconName"), "nuv");
    EXPECT_EQ(itemProperty("AttentionIconName"), "") << "hosts keep a name and miss the blink";
    EXPECT_EQ(itemProperty("Status"), "NeedsAttention") << "a new picture keeps the status";
    EXPECT_EQ(statuses.othersWithin(settleMs), QStringList{"NewIcon"});
    ASSERT_TRUE(probe.send("icon MAINICON"));
    EXPECT_EQ(statuses.othersWithin(settleMs), QStringList{}) << "the same picture again";

    ASSERT_TRUE(probe.send("attention off"));
    EXPECT_EQ(statuses.waitFor(2), (QStringList{"NeedsAttention", "Active"}));
    EXPECT_EQ(itemProperty("Status"), "Active");
}

#include "RealTrayTest.moc"
