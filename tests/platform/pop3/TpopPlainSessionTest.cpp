// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionDriver.h"
#include "platform/pop3/TPOP.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Whether this process has the TLS library or one of Qt's TLS plugins mapped.
bool tlsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mapped = maps.readAll();
    return mapped.contains("/libssl.so") || mapped.contains("/plugins/tls/");
}

// A plain session never loads the TLS library: for a check it is megabytes of memory and
// milliseconds of start-up that buy nothing. The server is a process of its own, as every
// POP3 server of the tests' own in this process holds a certificate.
TEST(TpopPlainSession, LoadsNoTlsLibrary)
{
    if (tlsLoaded())
        GTEST_SKIP() << "another test in this process loaded TLS; ctest runs this one alone";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(NUV_PLAIN_POP3_SERVER), dir.filePath(QStringLiteral("port")),
                  dir.filePath(QStringLiteral("commands"))});
    ASSERT_TRUE(server.waitForStarted());
    QFile port(dir.filePath(QStringLiteral("port")));
    ASSERT_TRUE(nuv::test::SessionDriver::waitFor([&] { return port.exists(); }, 10000));
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));

    nuv::pop3::TPOP pop;
    nuv::test::SessionDriver driver(pop);
    ASSERT_TRUE(
        driver.runCheck(QStringLiteral("127.0.0.1:") + QString::fromLatin1(port.readAll())));
    server.kill();
    server.waitForFinished();

    EXPECT_TRUE(driver.errors.isEmpty()) << driver.events.join(", ").toStdString();
    EXPECT_TRUE(driver.events.contains(QStringLiteral("count 0")))
        << driver.events.join(", ").toStdString();
    EXPECT_FALSE(tlsLoaded());
}

} // namespace
