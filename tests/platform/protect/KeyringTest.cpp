// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtectTestSupport.h"
#include "platform/protect/SecretServiceKeyStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <string>
#include <utility>

namespace {

// The test script runs the tests in a D-Bus session with an unlocked gnome-keyring and then
// sets NUV_TEST_KEYRING=1.
bool keyringGiven()
{
    return qEnvironmentVariable("NUV_TEST_KEYRING") == "1";
}

#define REQUIRE_KEYRING()                                                                          \
    do {                                                                                           \
        if (keyringGiven())                                                                        \
            break;                                                                                 \
        if (qEnvironmentVariable("NUV_TEST_SERVICES") == "1")                                      \
            FAIL() << "NUV_TEST_KEYRING=1 is not set: no keyring to test against";                 \
        GTEST_SKIP() << "no keyring: NUV_TEST_KEYRING=1 is not set";                               \
    } while (false)

// The product's schema, spelt out again so that the test looks at the keyring on its own.
const SecretSchema* productSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.nuv.Nuv.SealKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// An item of its own for each test, removed afterwards, so that no test touches the key of
// the user who runs it.
class KeyringItem
{
public:
    KeyringItem() : m_name("test-" + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    ~KeyringItem()
    {
        secret_password_clear_sync(productSchema(), nullptr, nullptr, "name", qPrintable(m_name),
                                   nullptr);
    }
    const QString& name() const { return m_name; }
    std::optional<QByteArray> storedText() const
    {
        gchar* text = secret_password_lookup_sync(productSchema(), nullptr, nullptr, "name",
                                                  qPrintable(m_name), nullptr);
        if (text == nullptr)
            return std::nullopt;
        const QByteArray copy(text);
        secret_password_free(text);
        return copy;
    }

private:
    QString m_name;
};

TEST(Keyring, HoldsTheKeySoNoKeyFileIsMade)
{
    REQUIRE_KEYRING();
    KeyringItem item;
    QTemporaryDir keyFiles;
    const auto sealer = [&] {
        return sealerOver(std::make_unique<nuv::SecretServiceKeyStore>(item.name()),
                          std::make_unique<nuv::KeyFileStore>(keyFiles.path()));
    };
    const QString sealed = sealer().seal("secret");

    const std::optional<QByteArray> stored = item.storedText();
    ASSERT_TRUE(stored);
    EXPECT_EQ(QByteArray::fromBase64(*stored).size(), qsizetype(nuv::SealKey::Size));
    EXPECT_FALSE(QFile::exists(nuv::KeyFileStore(keyFiles.path()).filePath()));
    EXPECT_EQ(sealer().unseal(sealed), "secret");
    EXPECT_EQ(sealerOver(std::make_unique<nuv::SecretServiceKeyStore>(item.name())).unseal(sealed),
              "secret");
}

TEST(Keyring, UnsealMakesNoKey)
{
    REQUIRE_KEYRING();
    KeyringItem item;
    QTemporaryDir elsewhere;
    const QString sealed = keyFileSealer(elsewhere.path()).seal("secret");
    EXPECT_EQ(sealerOver(std::make_unique<nuv::SecretServiceKeyStore>(item.name())).unseal(sealed),
              std::nullopt);
    EXPECT_FALSE(item.storedText());
}

// The sealing helper, in a process of its own so that it meets the D-Bus session given.
struct ToolResult
{
    bool finished;
    int exitCode;
    QString output;
};

void startSealTool(QProcess& tool, const QStringList& arguments, const QString& busAddress)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    environment.remove("DISPLAY");
    tool.setProcessEnvironment(environment);
    tool.start(QCoreApplication::applicationDirPath() + "/nuv_seal_tool", arguments);
}

ToolResult resultOf(QProcess& tool)
{
    // Far beyond the tool's own limits (a second a keyring call, two calls at most) and well
    // short of D-Bus's own 25 s: a tool still running then hangs.
    const bool finished = tool.waitForFinished(15000);
    if (!finished)
        tool.kill();
    return {finished, tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput())};
}

ToolResult runSealTool(const QStringList& arguments, const QString& busAddress)
{
    QProcess tool;
    startSealTool(tool, arguments, busAddress);
    return resultOf(tool);
}

TEST(Keyring, WithoutASessionBusTheKeyFileIsUsed)
{
    QTemporaryDir dir;
    const QString noBus = "unix:path=" + dir.filePath("no-bus");
    const ToolResult sealed = runSealTool({"seal", "test-key", dir.path(), "secret"}, noBus);
    ASSERT_TRUE(sealed.finished);
    ASSERT_EQ(sealed.exitCode, 0);
    EXPECT_TRUE(QFile::exists(nuv::KeyFileStore(dir.path()).filePath()));
    const ToolResult unsealed =
        runSealTool({"unseal", "test-key", dir.path(), sealed.output}, noBus);
    EXPECT_EQ(unsealed.exitCode, 0);
    EXPECT_EQ(unsealed.output, "secret");
}

// Programs that seal for the first time at the same moment must agree on one key, with the
// keyring and with the key file alone: what each of them sealed unseals afterwards. The race
// is a matter of timing, so it is run a number of times.
TEST(Keyring, ProgramsThatMakeTheKeyAtTheSameTimeAgreeOnIt)
{
    REQUIRE_KEYRING();
    QTemporaryDir noBusDir;
    const QString noBus = "unix:path=" + noBusDir.filePath("no-bus");
    for (const QString& bus : {qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), noBus}) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE((bus == noBus ? "key file, round " : "keyring, round ") +
                         std::to_string(round));
            KeyringItem item;
            QTemporaryDir keyFiles;
            QProcess first;
            QProcess second;
            startSealTool(first, {"seal", item.name(), keyFiles.path(), "first"}, bus);
            startSealTool(second, {"seal", item.name(), keyFiles.path(), "second"}, bus);
            const ToolResult firstSealed = resultOf(first);
            const ToolResult secondSealed = resultOf(second);
            ASSERT_EQ(firstSealed.exitCode, 0);
            ASSERT_EQ(secondSealed.exitCode, 0);
            for (const auto& [sealed, password] : {std::pair{firstSealed.output, "first"},
                                                   std::pair{secondSealed.output, "second"}}) {
                const ToolResult unsealed =
                    runSealTool({"unseal", item.name(), keyFiles.path(), sealed}, bus);
                EXPECT_EQ(unsealed.exitCode, 0) << password << " no longer unseals";
                EXPECT_EQ(unsealed.output, password);
            }
        }
    }
}

// A D-Bus session of the test's own whose keyring daemon stops answering, as one waiting
// on a prompt that nobody sees: every call must give up and fall back to the key file.
class HungKeyring : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_KEYRING();
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(m_bus.waitForReadyRead(10000));
        m_address = QString::fromLocal8Bit(m_bus.readLine()).trimmed();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_RUNTIME_DIR", m_home.path());
        environment.remove("GNOME_KEYRING_CONTROL");
        m_keyring.setProcessEnvironment(environment);
        m_keyring.start("gnome-keyring-daemon",
                        {"--foreground", "--unlock", "--components=secrets"});
        ASSERT_TRUE(m_keyring.waitForStarted());
        // Its unlock password, on standard input; nothing runs an event loop here to send it.
        m_keyring.write("test");
        m_keyring.waitForBytesWritten();
        m_keyring.closeWriteChannel();
        for (int tries = 0; tries < 200 && secretServicePid() != m_keyring.processId(); ++tries)
            QThread::msleep(50);
        ASSERT_EQ(secretServicePid(), m_keyring.processId())
            << "the keyring did not come up: " << m_keyring.readAll().toStdString();
    }

    void TearDown() override
    {
        for (QProcess* process : {&m_keyring, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            ::kill(pid_t(process->processId()), SIGCONT);
            process->terminate();
            process->waitForFinished();
        }
    }

    // Whoever owns the Secret Service name on our bus, by asking the bus itself.
    qint64 secretServicePid() const
    {
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            qPrintable(m_address),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (connection == nullptr)
            return 0;
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        guint32 pid = 0;
        if (reply != nullptr) {
            g_variant_get(reply, "(u)", &pid);
            g_variant_unref(reply);
        }
        g_object_unref(connection);
        return pid;
    }

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
};

TEST_F(HungKeyring, SealFallsBackToTheKeyFile)
{
    QTemporaryDir keyFiles;
    const ToolResult inKeyring =
        runSealTool({"seal", "test-key", keyFiles.path(), "first"}, m_address);
    ASSERT_EQ(inKeyring.exitCode, 0);
    ASSERT_FALSE(QFile::exists(nuv::KeyFileStore(keyFiles.path()).filePath()))
        << "the answering keyring should have taken the key";

    ASSERT_EQ(::kill(pid_t(m_keyring.processId()), SIGSTOP), 0);
    const ToolResult unsealed =
        runSealTool({"unseal", "test-key", keyFiles.path(), inKeyring.output}, m_address);
    ASSERT_TRUE(unsealed.finished);
    EXPECT_EQ(unsealed.exitCode, 1);
    const ToolResult inKeyFile =
        runSealTool({"seal", "test-key", keyFiles.path(), "second"}, m_address);
    ASSERT_TRUE(inKeyFile.finished);
    EXPECT_EQ(inKeyFile.exitCode, 0);
    EXPECT_TRUE(QFile::exists(nuv::KeyFileStore(keyFiles.path()).filePath()));

    // Answering again, the keyring's key and the key file's both unseal what they sealed.
    ASSERT_EQ(::kill(pid_t(m_keyring.processId()), SIGCONT), 0);
    for (const auto& [sealed, password] :
         {std::pair{inKeyring.output, "first"}, std::pair{inKeyFile.output, "second"}}) {
        const ToolResult result =
            runSealTool({"unseal", "test-key", keyFiles.path(), sealed}, m_address);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, password);
    }
}

// The program seals at every save: a keyring that has just hung is not waited for again.
TEST_F(HungKeyring, AKeyringThatRanOutOfTimeIsLeftAloneForAWhile)
{
    QTemporaryDir keyFiles;
    ASSERT_EQ(runSealTool({"seal", "test-key", keyFiles.path(), "first"}, m_address).exitCode, 0);

    ASSERT_EQ(::kill(pid_t(m_keyring.processId()), SIGSTOP), 0);
    QProcess tool;
    startSealTool(tool, {"seal-again", "test-key", keyFiles.path(), "again"}, m_address);
    while (!tool.canReadLine() && tool.waitForReadyRead(15000)) {
    }
    ASSERT_TRUE(tool.canReadLine()) << "the first seal did not end";
    tool.readLine();

    // Answering again now, the keyring would seal with its own key.
    ASSERT_EQ(::kill(pid_t(m_keyring.processId()), SIGCONT), 0);
    tool.write("\n");
    const ToolResult second = resultOf(tool);
    ASSERT_TRUE(second.finished);

    const QString noBus = "unix:path=" + keyFiles.filePath("no-bus");
    const ToolResult fromKeyFile =
        runSealTool({"unseal", "test-key", keyFiles.path(), second.output}, noBus);
    EXPECT_EQ(fromKeyFile.exitCode, 0) << "the second seal asked the keyring again";
    EXPECT_EQ(fromKeyFile.output, "again");
}

} // namespace
