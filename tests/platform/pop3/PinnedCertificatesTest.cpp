// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/PinnedCertificates.h"
#include "FifoGuard.h"
#include "QtPrinters.h"
#include "TestCertificate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

// The certificate the tests both present and keep. It is returned by reference, so it relies on
// testCertificate() handing out an object that outlives the call.
const QSslCertificate& trusted()
{
    return testCertificate().certificate;
}

// A certificate that must compare unequal to trusted(): the Changed verdict and the replacement by
// a second keep() can be seen only because the two differ.
const QSslCertificate& other()
{
    return testCertificate("DNS:localhost,IP:127.0.0.1,DNS:changed.invalid").certificate;
}

// Gives the permission bits with setuid, setgid and sticky; the mask drops the file type, so a
// regular file's 0100600 becomes 0600. Links are followed, since this is stat() and not lstat().
mode_t modeOf(const QString& path)
{
    // Zeroed first, so a failed stat() gives mode 0 after its own failure is recorded, and not
    // leftover stack contents.
    struct stat status = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Each row passes the handshake errors, the presented certificate and what was kept to
// judgeCertificate(). An expiry or name error refuses even when the kept certificate matches; only
// with a missing authority as the sole complaint does the kept entry decide between Ask, Accept,
// Changed and Unusable.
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
        // Empty braces mean none kept, one certificate means that one is kept, and nullopt with a
        // text means a kept file exists but cannot be used.
        KeptCertificate kept;
        CertificateVerdict verdict;
    };
    const Case cases[] = {
        {"self-signed, none kept", {selfSigned}, {}, CertificateVerdict::Ask},
        {"private authority, none kept", {noIssuer}, {}, CertificateVerdict::Ask},
        {"self-signed, this one kept", {selfSigned}, {trusted()}, CertificateVerdict::Accept},
        {"kept but expired", {selfSigned, expired}, {trusted()}, CertificateVerdict::Refuse},
        {"kept but not yet valid",
         {selfSigned, notYetValid},
         {trusted()},
         CertificateVerdict::Refuse},
        {"kept but for another name",
         {selfSigned, wrongName},
         {trusted()},
         CertificateVerdict::Refuse},
        {"wrong name on a trusted chain", {wrongName}, {}, CertificateVerdict::Refuse},
        {"expired on a trusted chain", {expired}, {}, CertificateVerdict::Refuse},
        {"self-signed and for another name",
         {selfSigned, wrongName},
         {},
         CertificateVerdict::Refuse},
        {"another one kept", {selfSigned}, {other()}, CertificateVerdict::Changed},
        {"the kept file unusable",
         {selfSigned},
         {std::nullopt, "set aside"},
         CertificateVerdict::Unusable},
    };
    // The presented certificate is the same for the whole table, so "this one kept" and "another
    // one kept" differ only in the stored side: the first gives Accept, the second Changed.
    for (const Case& c : cases)
        EXPECT_EQ(judgeCertificate(c.errors, trusted(), c.kept), c.verdict) << c.name;
    // A null certificate is refused although its single error, self-signed, leads to Ask or Accept
    // elsewhere in the table.
    EXPECT_EQ(judgeCertificate({selfSigned}, QSslCertificate(), {trusted()}),
              CertificateVerdict::Refuse)
        << "no certificate presented";
}

TEST(PinnedCertificates, KeptInAnOwnerOnlyFileUnderOwnerOnlyFoldersAndFoundForItsServerAlone)
{
    QTemporaryDir home;
    // None of these three levels exists yet, so the store has to create them itself, and the mode
    // of each is checked below.
    const QString directory = home.filePath("data/nuv/certificates");
    const PinnedCertificates store(directory);
    // A look-up before the folder exists must simply find nothing.
    EXPECT_FALSE(store.find("mail.test", 995).certificate);

    // keep() reports failure as text, so an empty string means success. The mixed-case name is
    // looked up in lower case next.
    ASSERT_EQ(store.keep("Mail.Test", 995, trusted()), QString());
    EXPECT_EQ(store.find("mail.test", 995).certificate, trusted())
        << "host names match without case";
    // The port is part of the key: a certificate kept for 995 says nothing about 110 on the same
    // host.
    EXPECT_FALSE(store.find("mail.test", 110).certificate);
    EXPECT_FALSE(store.find("other.test", 995).certificate);
    EXPECT_FALSE(store.find("other.test", 995).isUnusable()) << "none kept is not unusable";
    const QString file = store.filePath("mail.test", 995);
    EXPECT_EQ(modeOf(file), 0600u);
    for (const char* folder : {"data", "data/nuv", "data/nuv/certificates"})
        EXPECT_EQ(modeOf(home.filePath(folder)), 0700u) << folder;

    ASSERT_EQ(store.keep("mail.test", 995, other()), QString());
    EXPECT_EQ(store.find("mail.test", 995).certificate, other())
        << "a second Yes replaces the first";
    // Hidden files are counted too, so a leftover with a leading dot would show up as well as a
    // second file for the same server.
    EXPECT_EQ(QDir(directory).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// One shape of a kept file that cannot be used: how the test makes it, what the reason says.
struct UnusableShape
{
    const char* name;
    // Compared as a substring of the message, after the fixed prefix that names the file.
    const char* reason;
    // Runs after a good certificate has been kept, so it spoils a working store; it gets the path
    // of the kept file and of its folder.
    std::function<void(const QString& file, const QString& folder)> make;
    // Set where the shape cannot be made or means nothing for this user.
    std::function<const char*()> skipBecause = [] { return nullptr; };
};

void PrintTo(const UnusableShape& shape, std::ostream* out)
{
    *out << shape.name;
}

// The assertion leaves only this helper when it fails; the failure is recorded and the caller goes
// on. Destroying the QFile closes it, which flushes the contents before the look-up.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

class UnusableKeptFile : public ::testing::TestWithParam<UnusableShape>
{
};

// Each is refused with its reason, naming the file: neither trusted nor taken for none, which
// would ask the first-use question again.
TEST_P(UnusableKeptFile, IsSetAsideWithItsReasonNamingTheFile)
{
    // Asked when the test runs, because the answer depends on the user running it; a null pointer
    // means go ahead.
    if (const char* why = GetParam().skipBecause())
        GTEST_SKIP() << why;
    QTemporaryDir home;
    const PinnedCertificates store(home.filePath("certificates"));
    ASSERT_EQ(store.keep("mail.test", 995, trusted()), QString());
    const QString file = store.filePath("mail.test", 995);
    GetParam().make(file, store.directory());

    KeptCertificate kept;
    // Opening a named pipe for reading can block until a writer appears, so the look-up runs under
    // a guard that turns a hang into a failure. The other shapes take the same path.
    ASSERT_TRUE(endsWithoutWaitingOnFifo([&] { kept = store.find("mail.test", 995); }, file))
        << "the look-up waited on the file";
    EXPECT_FALSE(kept.certificate);
    EXPECT_TRUE(kept.unusable.startsWith("The certificate kept in " + file + " was set aside: "))
        << kept.unusable.toStdString();
    EXPECT_TRUE(kept.unusable.contains(QString::fromUtf8(GetParam().reason)))
        << kept.unusable.toStdString();
    // FolderOpenToOthers leaves the folder at 01777; this returns it to owner-only before the
    // temporary directory is removed.
    setMode(store.directory(), 0700);
}

// Mode 0000 does not stop root from reading, so the Unreadable shape would not produce its error
// there.
const char* rootReadsAnything()
{
    return ::geteuid() == 0 ? "root reads a file whatever its mode" : nullptr;
}

const char* onlyRootGivesFilesAway()
{
    return ::geteuid() != 0 ? "only root can give a file to another user" : nullptr;
}

const UnusableShape unusableShapes[] = {
    {"Empty", "it is empty", [](auto& file, auto&) { writeFile(file, ""); }},
    {"Truncated", "it holds no complete certificate",
     [](auto& file, auto&) {
         // Half of the PEM text keeps the opening line but loses the closing one, so the file is
         // not empty and still holds no whole certificate.
         const QByteArray pem = trusted().toPem();
         writeFile(file, pem.left(pem.size() / 2));
     }},
    {"OpenToOthers", "it is not private: other users can change it (mode 0666)",
     [](auto& file, auto&) { setMode(file, 0666); }},
    {"Unreadable", "it cannot be read: Permission denied",
     [](auto& file, auto&) { setMode(file, 0000); }, rootReadsAnything},
    {"AnotherUsers", "it belongs to another user",
     [](auto& file, auto&) {
         ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
     },
     onlyRootGivesFilesAway},
    {"SymbolicLink", "it is a symbolic link",
     [](auto& file, auto& folder) {
         // Even to a good certificate of the user's own.
         const QString target = folder + "/target.pem";
         // The good file is moved aside and linked from its old name. Following the link would
         // find the right certificate, so the refusal has to come from the link itself.
         ASSERT_TRUE(QFile::rename(file, target));
         ASSERT_TRUE(QFile::link(target, file));
     }},
    {"Folder", "it is a folder, not a regular file",
     [](auto& file, auto&) {
         ASSERT_TRUE(QFile::remove(file));
         ASSERT_TRUE(QDir().mkdir(file));
     }},
    {"Fifo", "it is a named pipe (FIFO), not a regular file",
     [](auto& file, auto&) {
         ASSERT_TRUE(QFile::remove(file));
         ASSERT_TRUE(makeFifo(file));
     }},
    {"FolderOpenToOthers", "can be written by other users",
     [](auto&, auto& folder) { setMode(folder, 01777); }},
};

// The shape's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Shapes, UnusableKeptFile, ::testing::ValuesIn(unusableShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Host names with slashes, dots or colons must still map to a file directly inside the store's
// folder. They are not rejected: keep() and find() have to work with them, and "::1" is an
// ordinary IPv6 address.
TEST(PinnedCertificates, NoHostNameReachesOutsideTheDirectory)
{
    QTemporaryDir home;
    const PinnedCertificates store(home.filePath("certificates"));
    for (const char* host : {"../../escape", "/etc/passwd", "..", "::1"}) {
        const QFileInfo file(store.filePath(host, 110));
        EXPECT_EQ(file.absolutePath(), QDir(home.filePath("certificates")).absolutePath()) << host;
        ASSERT_EQ(store.keep(host, 110, trusted()), QString()) << host;
        EXPECT_EQ(store.find(host, 110).certificate, trusted()) << host;
    }
}

} // namespace
