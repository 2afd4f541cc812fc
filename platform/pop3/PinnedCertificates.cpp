// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/PinnedCertificates.h"

#include "platform/ini/AtomicReplace.h"
#include "platform/ini/FileTrust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace nuv::pop3 {

namespace {

// Every folder made on the way is owner-only, and so is the last one whoever made it.
bool makePrivateDirectory(const QString& path)
{
    QString partial;
    for (const QString& part : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts)) {
        partial += u'/' + part;
        if (::mkdir(QFile::encodeName(partial).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

// Faults that only say no authority the system trusts vouches for the certificate.
bool onlyAuthorityMissing(const QList<QSslError>& errors)
{
    return !errors.isEmpty() && std::all_of(errors.begin(), errors.end(), [](const QSslError& e) {
        switch (e.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            return true;
        default:
            return false;
        }
    });
}

QByteArray sha256(const QSslCertificate& certificate)
{
    return certificate.digest(QCryptographicHash::Sha256);
}

} // namespace

PinnedCertificates::PinnedCertificates(QString directory) : m_directory(std::move(directory)) {}

QString PinnedCertificates::userDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/nuv/certificates");
}

QString PinnedCertificates::filePath(const QString& host, quint16 port) const
{
    // Percent-encoded, so that no host name can reach outside the directory.
    return m_directory + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(host.toLower())) +
           u'_' + QString::number(port) + QStringLiteral(".pem");
}

std::optional<QSslCertificate> PinnedCertificates::find(const QString& host, quint16 port) const
{
    const QString path = filePath(host, port);
    QFile file(path);
    if (!file.exists() || whyOthersCanChange(path) || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QSslCertificate certificate(file.readAll(), QSsl::Pem);
    if (certificate.isNull())
        return std::nullopt;
    return certificate;
}

bool PinnedCertificates::keep(const QString& host, quint16 port,
                              const QSslCertificate& certificate) const
{
    return makePrivateDirectory(m_directory) &&
           replaceFileContents(filePath(host, port), certificate.toPem(), 0600);
}

CertificateVerdict judgeCertificate(const QList<QSslError>& errors,
                                    const QSslCertificate& presented,
                                    const std::optional<QSslCertificate>& kept)
{
    if (presented.isNull())
        return CertificateVerdict::Refuse;
    if (kept && sha256(*kept) != sha256(presented))
        return CertificateVerdict::Changed;
    if (!onlyAuthorityMissing(errors))
        return CertificateVerdict::Refuse;
    return kept ? CertificateVerdict::Accept : CertificateVerdict::Ask;
}

QString certificateFingerprint(const QSslCertificate& certificate)
{
    return QString::fromLatin1(sha256(certificate).toHex(':').toUpper());
}

} // namespace nuv::pop3
