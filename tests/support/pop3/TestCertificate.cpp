// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCertificate.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace nuv::test {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

TestCertificate makeCertificate(const QString& subjectAltName)
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath("key.pem");
    const QString certPath = dir.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "2", "-subj", "/CN=nuv test server", "-addext",
                   "subjectAltName=" + subjectAltName, "-keyout", keyPath, "-out", certPath});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + openssl.readAllStandardError().toStdString());
    TestCertificate made;
    made.certificate = QSslCertificate(readAll(certPath), QSsl::Pem);
    made.key = QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem);
    if (made.certificate.isNull() || made.key.isNull())
        throw std::runtime_error("openssl wrote an unreadable certificate or key");
    return made;
}

} // namespace

const TestCertificate& testCertificate(const QString& subjectAltName)
{
    static QMap<QString, TestCertificate> made;
    auto it = made.find(subjectAltName);
    if (it == made.end())
        it = made.insert(subjectAltName, makeCertificate(subjectAltName));
    return *it;
}

} // namespace nuv::test
