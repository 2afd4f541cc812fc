// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/PinnedCertificates.h"
#include "QtPrinters.h"
#include "TestCertificate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

const QSslCertificate& trusted()
{
    return testCertificate().certificate;
}

const QSslCertificate& other()
{
    return testCertificate("DNS:localhost,IP:127.0.0.1,DNS:changed.invalid").certificate;
}

mode_t modeOf(const QString& path)
{
    struct stat status = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

TEST(CertificateVerdict, OnlyAMissingAuthorityCanBeTrustedAndOnlyTheKeptCertificateIsAccepted)
{
    const QSslError selfSigned(QSslError::SelfSignedCertificate, trusted());
    const QSslError noIssuer(QSslError::UnableToGetLocalIssuerCertificate, trusted());
    const QSslError expired(QSslError::CertificateExpired, trusted());
    const QSslError notYetValid(QSslError::CertificateNotYetValid, trusted());
    const QSslError wrongName(QSslError::HostNameMismatch, trusted());
    struct Case
    {
        const char* name;
        QList<QSslError> errors;
        std::optional<QSslCertificate> kept;
        CertificateVerdict verdict;
    };
    const Case cases[] = {
        {"self-signed, none kept", {selfSigned}, std::nullopt, CertificateVerdict::Ask},
        {"private authority, none kept", {noIssuer}, std::nullopt, CertificateVerdict::Ask},
        {"self-signed, this one kept", {selfSigned}, trusted(), CertificateVerdict::Accept},
        {"kept but expired", {selfSigned, expired}, trusted(), CertificateVerdict::Refuse},
        {"kept but not yet valid",
         {selfSigned, notYetValid},
         trusted(),
         CertificateVerdict::Refuse},
        {"kept but for another name",
         {selfSigned, wrongName},
         trusted(),
         CertificateVerdict::Refuse},
        {"wrong name on a trusted chain", {wrongName}, std::nullopt, CertificateVerdict::Refuse},
        {"expired on a trusted chain", {expired}, std::nullopt, CertificateVerdict::Refuse},
        {"self-signed and for another name",
         {selfSigned, wrongName},
         std::nullopt,
         CertificateVerdict::Refuse},
        {"another one kept", {selfSigned}, other(), CertificateVerdict::Changed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judgeCertificate(c.errors, trusted(), c.kept), c.verdict) << c.name;
    EXPECT_EQ(judgeCertificate({selfSigned}, QSslCertificate(), trusted()),
              CertificateVerdict::Refuse)
        << "no certificate presented";
}

TEST(PinnedCertificates, KeptInAnOwnerOnlyFileUnderOwnerOnlyFoldersAndFoundForItsServerAlone)
{
    QTemporaryDir home;
    const QString directory = home.filePath("data/nuv/certificates");
    const PinnedCertificates store(directory);
    EXPECT_FALSE(store.find("mail.test", 995));

    ASSERT_TRUE(store.keep("Mail.Test", 995, trusted()));
    EXPECT_EQ(store.find("mail.test", 995), trusted()) << "host names match without case";
    EXPECT_FALSE(store.find("mail.test", 110));
    EXPECT_FALSE(store.find("other.test", 995));
    const QString file = store.filePath("mail.test", 995);
    EXPECT_EQ(modeOf(file), 0600u);
    for (const char* folder : {"data", "data/nuv", "data/nuv/certificates"})
        EXPECT_EQ(modeOf(home.filePath(folder)), 0700u) << folder;

    ASSERT_TRUE(store.keep("mail.test", 995, other()));
    EXPECT_EQ(store.find("mail.test", 995), other()) << "a second Yes replaces the first";
    EXPECT_EQ(QDir(directory).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(PinnedCertificates, AFileOthersCouldChangeIsNotTrusted)
{
    QTemporaryDir home;
    const PinnedCertificates store(home.filePath("certificates"));
    ASSERT_TRUE(store.keep("mail.test", 995, trusted()));
    const QString file = store.filePath("mail.test", 995);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    EXPECT_FALSE(store.find("mail.test", 995));
}

TEST(PinnedCertificates, NoHostNameReachesOutsideTheDirectory)
{
    QTemporaryDir home;
    const PinnedCertificates store(home.filePath("certificates"));
    for (const char* host : {"../../escape", "/etc/passwd", "..", "::1"}) {
        const QFileInfo file(store.filePath(host, 110));
        EXPECT_EQ(file.absolutePath(), QDir(home.filePath("certificates")).absolutePath()) << host;
        ASSERT_TRUE(store.keep(host, 110, trusted())) << host;
        EXPECT_EQ(store.find(host, 110), trusted()) << host;
    }
}

} // namespace
