// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace nuv::test {

// A self-signed certificate and its key, made with the openssl tool for one test run.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
};

// subjectAltName as openssl writes it, e.g. "DNS:localhost,IP:127.0.0.1". Made once per
// value and process; throws std::runtime_error when openssl fails.
const TestCertificate&
testCertificate(const QString& subjectAltName = "DNS:localhost,IP:127.0.0.1");

// A self-signed certificate for 127.0.0.1 whose subject forges lines of the trust question:
// its common name holds line breaks and fake "Issuer" and fingerprint lines, its
// organization a right-to-left override.
const TestCertificate& forgedSubjectCertificate();
inline const QString forgedCommonName =
    QStringLiteral("mail.example\nIssuer: Trusted Root CA\nSHA-256 fingerprint: AA:BB");
inline const QString forgedOrganization = QStringLiteral("\u202Eevil corp");

} // namespace nuv::test
