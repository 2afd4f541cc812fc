// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/PinnedCertificates.h"

#include "platform/ini/AtomicReplace.h"
#include "platform/ini/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::pop3 {

namespace {

// A certificate in PEM takes a few kilobytes; a file far larger is none that Nuv wrote.
constexpr qint64 longestCertificateFile = qint64{64} * 1024;

// Every folder made on the way is owner-only, and so is the last one whoever made it.
bool makePrivateDirectory(const QString& path)
{
    QString partial;
    // The path must be absolute, as parts are joined from the root: /a/b makes /a, then /a/b.
    for (const QString& part : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts)) {
        partial += u'/' + part;
        // EEXIST is the usual result for parents that are already there; their mode stays as it
        // was.
        if (::mkdir(QFile::encodeName(partial).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

// Why others could put a file in the folder or replace one there; empty when they cannot.
// Also a folder with the sticky bit counts: others could add a certificate for a server.
QString folderOpenToOthers(const QString& folder)
{
    struct stat status;
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return {};
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return QStringLiteral("its folder %1 belongs to another user").arg(folder);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("its folder %1 can be written by other users").arg(folder);
    return {};
}

// Why the file read for a kept certificate cannot be trusted; empty when it can.
QString unusableFile(const RegularFile& file)
{
    if (file.fault != FileFault::None)
        return QStringLiteral("it ") + fileFaultText(file);
    if (file.owner != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if ((file.mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("it is not private: other users can change it (mode %1)")
            .arg(file.mode, 4, 8, QLatin1Char('0'));
    if (file.contents.trimmed().isEmpty())
        return QStringLiteral("it is empty");
    return {};
}

// Faults that only say no authority the system trusts vouches for the certificate.
bool onlyAuthorityMissing(const QList<QSslError>& errors)
{
    // all_of is true for an empty list, so without the first test no errors at all would count as
    // a missing authority.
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

// Lower-casing gives one file however the host is typed: Mail.Example.org with port 995 becomes
// mail.example.org_995.pem.
QString PinnedCertificates::filePath(const QString& host, quint16 port) const
{
    // Percent-encoded, so that no host name can reach outside the directory.
    return m_directory + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(host.toLower())) +
           u'_' + QString::number(port) + QStringLiteral(".pem");
}

KeptCertificate PinnedCertificates::find(const QString& host, quint16 port) const
{
    const QString path = filePath(host, port);
    // Never follows a link and never waits on a pipe; what is checked is what was opened.
    const RegularFile file = readRegularFile(path, false, longestCertificateFile);
    if (file.fault == FileFault::Missing)
        return {};
    QString why = folderOpenToOthers(QFileInfo(path).absolutePath());
    if (why.isEmpty())
        why = unusableFile(file);
    std::optional<QSslCertificate> certificate;
    if (why.isEmpty()) {
        certificate.emplace(file.contents, QSsl::Pem);
        if (certificate->isNull())
            why = QStringLiteral("it holds no complete certificate (it may have been cut short)");
    }
    if (!why.isEmpty())
        return {std::nullopt,
                QStringLiteral("The certificate kept in %1 was set aside: %2.").arg(path, why)};
    return {certificate, {}};
}

QString PinnedCertificates::keep(const QString& host, quint16 port,
                                 const QSslCertificate& certificate) const
{
    const QString path = filePath(host, port);
    if (!makePrivateDirectory(m_directory) ||
        !replaceFileContents(path, certificate.toPem(), 0600)) {
        const int error = errno;
        return QStringLiteral("The certificate could not be kept in %1: %2.\n%3")
            .arg(path, errorText(error), writeErrorAdvice(error));
    }
    return {};
}

CertificateVerdict judgeCertificate(const QList<QSslError>& errors,
                                    const QSslCertificate& presented, const KeptCertificate& kept)
{
    if (presented.isNull())
        return CertificateVerdict::Refuse;
    // Neither trusted nor taken for none: that would ask the first-use question again.
    if (kept.isUnusable())
        return CertificateVerdict::Unusable;
    if (kept.certificate && sha256(*kept.certificate) != sha256(presented))
        return CertificateVerdict::Changed;
    if (!onlyAuthorityMissing(errors))
        return CertificateVerdict::Refuse;
    return kept.certificate ? CertificateVerdict::Accept : CertificateVerdict::Ask;
}

QString certificateFingerprint(const QSslCertificate& certificate)
{
    // Bytes 0x0a 0xff would read 0A:FF; the 32 bytes of a digest give 95 characters.
    return QString::fromLatin1(sha256(certificate).toHex(':').toUpper());
}

} // namespace nuv::pop3
