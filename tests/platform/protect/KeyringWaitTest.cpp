// SPDX-License-Identifier: GPL-3.0-or-later
// Keyring calls made on the application's thread, against a keyring that never answers: each
// gives up after its timeout with the store's fallback result, and while it waits the event
// loop goes on, so that a tray click is answered. The calls are made by a probe program of
// their own in a StatusNotifierItem tray of the test's own (Xvfb, session bus, watcher and
// host), whose bus the silent keyring shares.
#include "tray/PrivateSniTray.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The start script waits up to 30 s each for Xvfb and for its tray; a loaded machine may
// take long to show a first icon: only a failing test waits this long.
constexpr int startMs = 65000;
constexpr int waitMs = 30000;
// Short, so the test is quick; long enough that the click surely lands in the wait.
constexpr int keyringTimeoutMs = 3000;

// A child process whose output is read line by line.
class LineReader
{
public:
    explicit LineReader(QProcess& process) : m_process(process) {}

    // Reads until a line starting with prefix has come; false after ms.
    bool waitFor(const QString& prefix, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            while (m_process.canReadLine()) {
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
                if (m_lines.constLast().startsWith(prefix))
                    return true;
            }
            m_process.waitForReadyRead(50);
        }
        return false;
    }

    const QStringList& lines() const { return m_lines; }

private:
    QProcess& m_process;
    QStringList m_lines;
};

struct KeyringCall
{
    const char* call;
    const char* fallback;
    const char* clickMethod;
    const char* callback;
};

void PrintTo(const KeyringCall& call, std::ostream* out)
{
    *out << call.call;
}

class SilentKeyringInATray : public testing::TestWithParam<KeyringCall>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("NUV_TEST_SNI")) {
            if (qEnvironmentVariable("NUV_TEST_SERVICES") == "1")
                FAIL() << "NUV_TEST_SNI is not set: no StatusNotifierItem tray host";
            GTEST_SKIP() << "needs a StatusNotifierItem tray host (NUV_TEST_SNI)";
        }
        m_tray.emplace(QStringLiteral(NUV_TRAY_SUPPORT_DIR), startMs);
        ASSERT_FALSE(m_tray->dir().isEmpty()) << "start-sni-tray.sh did not start a tray";

        // Before anything asks for the keyring, which the bus would otherwise start itself.
        QProcessEnvironment onTheBus = QProcessEnvironment::systemEnvironment();
        onTheBus.insert("DBUS_SESSION_BUS_ADDRESS", m_tray->bus());
        m_keyring.setProcessEnvironment(onTheBus);
        m_keyring.start(NUV_SILENT_KEYRING, QStringList());
        ASSERT_TRUE(m_keyringOutput.waitFor("ready", waitMs))
            << "the silent keyring did not start: "
            << m_keyring.readAllStandardError().toStdString();
        m_connection = QDBusConnection::connectToBus(m_tray->bus(), "nuv-keyring-wait-tray");
        ASSERT_TRUE(m_connection.isConnected());
    }

    void TearDown() override
    {
        m_keyring.kill();
        m_keyring.waitForFinished();
        QDBusConnection::disconnectFromBus("nuv-keyring-wait-tray");
        m_tray.reset();
    }

    // The bus name of the one item that the tray's watcher lists, once it lists one.
    QString trayItem() const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs) {
            QDBusMessage get = QDBusMessage::createMethodCall(
                "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                "org.freedesktop.DBus.Properties", "Get");
            get << QStringLiteral("org.kde.StatusNotifierWatcher")
                << QStringLiteral("RegisteredStatusNotifierItems");
            const QDBusMessage reply = m_connection.call(get, QDBus::Block, waitMs);
            const QStringList items =
                reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
            if (items.size() == 1)
                return items.first().section('/', 0, 0);
            QThread::msleep(50);
        }
        return {};
    }

    std::optional<nuv::test::PrivateSniTray> m_tray;
    QProcess m_keyring;
    LineReader m_keyringOutput{m_keyring};
    QDBusConnection m_connection{QString()};
};

TEST_P(SilentKeyringInATray, CallGivesUpAfterItsTimeoutWhileTheTrayIconStillAnswers)
{
    const KeyringCall& call = GetParam();
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_tray->display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", m_tray->bus());
    probe.setProcessEnvironment(environment);
    probe.start(NUV_KEYRING_WAIT_PROBE, {"test-item", QString::number(keyringTimeoutMs)});
    const auto end = qScopeGuard([&] {
        probe.kill();
        probe.waitForFinished();
    });
    LineReader output(probe);
    ASSERT_TRUE(output.waitFor("in-tray", waitMs)) << "the probe's icon is in no tray";
    const QString item = trayItem();
    ASSERT_FALSE(item.isEmpty()) << "the watcher lists no item";

    probe.write(QByteArray(call.call) + '\n');
    ASSERT_TRUE(output.waitFor("waiting", waitMs));
    QDBusMessage click = QDBusMessage::createMethodCall(
        item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", call.clickMethod);
    click << 10 << 10;
    const QDBusMessage clicked = m_connection.call(click, QDBus::Block, waitMs);
    ASSERT_TRUE(output.waitFor("result=", waitMs + keyringTimeoutMs)) << "the call never ended";

    EXPECT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << qPrintable(clicked.errorMessage());
    const QStringList& lines = output.lines();
    const qsizetype callback = lines.indexOf(QStringLiteral("callback 1 ") + call.callback);
    ASSERT_NE(callback, -1) << "the click reached no callback: " << qPrintable(lines.join(" | "));
    EXPECT_LT(callback, lines.size() - 1) << "the click was handled only after the call";

    const QRegularExpressionMatch result =
        QRegularExpression("^result=(\\w+) elapsed_ms=(\\d+) ticks=(\\d+) posted=(\\d)$")
            .match(lines.constLast());
    ASSERT_TRUE(result.hasMatch()) << qPrintable(lines.constLast());
    EXPECT_EQ(result.captured(1), call.fallback);
    EXPECT_GE(result.captured(2).toInt(), keyringTimeoutMs) << "the call did not wait";
    EXPECT_GT(result.captured(3).toInt(), 0) << "no timer ran during the call";
    EXPECT_EQ(result.captured(4), "1") << "a posted event waited for the call";
    EXPECT_TRUE(m_keyringOutput.waitFor("call ", waitMs)) << "the keyring was never asked";
}

INSTANTIATE_TEST_SUITE_P(Calls, SilentKeyringInATray,
                         testing::Values(KeyringCall{"store", "refused", "ContextMenu", "204"},
                                         KeyringCall{"load", "none", "Activate", "201"}),
                         [](const auto& info) { return std::string(info.param.call); });

} // namespace
