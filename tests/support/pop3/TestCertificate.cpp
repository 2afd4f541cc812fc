// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCertificate.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace nuv::test {

namespace {

// Runs the openssl command-line tool to make self-signed EC certificates and loads the PEM files
// it writes into Qt objects. Both public functions create a temporary directory, let
// makeCertificate write and read back the two files there, and keep the result in a function-local
// static, so later calls for it start no process and the returned references stay valid. A failure
// throws before anything is stored, so the next call tries again.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// subject: the options of openssl req that name it.
TestCertificate makeCertificate(const QString& subjectAltName, const QStringList& subject,
                                const QTemporaryDir& dir)
{
    const QString keyPath = dir.filePath("key.pem");
    const QString certPath = dir.filePath("cert.pem");
    QProcess openssl;
    // -nodes leaves the key unencrypted, so QSslKey can load it without a passphrase.
    openssl.start("openssl", QStringList{"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                         "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2"} +
                                 subject +
                                 QStringList{"-addext", "subjectAltName=" + subjectAltName,
                                             "-keyout", keyPath, "-out", certPath});
    // waitForFinished is also false when the program could not be started, not just after 30
    // seconds.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + openssl.readAllStandardError().toStdString());
    TestCertificate made;
    made.certificate = QSslCertificate(readAll(certPath), QSsl::Pem);
    made.key = QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem);
    // Qt reports PEM text it cannot parse as a null object, not as an error.
    if (made.certificate.isNull() || made.key.isNull())
        throw std::runtime_error("openssl wrote an unreadable certificate or key");
    return made;
}

} // namespace

const TestCertificate& testCertificate(const QString& subjectAltName)
{
    static QMap<QString, TestCertificate> made;
    auto it = made.find(subjectAltName);
    if (it == made.end()) {
        // Removed at the end of this block, when both files are already in memory.
        const QTemporaryDir dir;
        it = made.insert(subjectAltName,
                         makeCertificate(subjectAltName, {"-subj", "/CN=nuv test server"}, dir));
    }
    return *it;
}

const TestCertificate& forgedSubjectCertificate()
{
    static const TestCertificate made = [] {
        // Only a configuration file gives a name line breaks: its values take "\n".
        const QTemporaryDir dir;
        QFile config(dir.filePath("req.cnf"));
        if (!config.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + config.fileName().toStdString());
        // Each line break in the name becomes a backslash and an "n"; a raw one would end the CN
        // value and begin a new configuration line.
        config.write("[req]\ndistinguished_name = dn\nprompt = no\nstring_mask = utf8only\n"
                     "utf8 = yes\nx509_extensions = v3\n"
                     "[v3]\nbasicConstraints = critical,CA:true\nsubjectKeyIdentifier = hash\n"
                     "[dn]\nCN = " +
                     QString(forgedCommonName).replace("\n", "\\n").toUtf8() +
                     "\nO = " + forgedOrganization.toUtf8() + "\n");
        // Flushes the text to disk before openssl reads it.
        config.close();
        return makeCertificate("IP:127.0.0.1", {"-config", config.fileName()}, dir);
    }();
    return made;
}

} // namespace nuv::test
