// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <optional>

namespace nuv::pop3 {

// The server certificates the user chose to trust, at most one for each host and port, each
// in a file of its own (PEM, owner-only) in a directory only the user can enter.
class PinnedCertificates
{
public:
    explicit PinnedCertificates(QString directory = userDirectory());

    // nuv/certificates in the user's data directory.
    static QString userDirectory();
    QString directory() const { return m_directory; }
    QString filePath(const QString& host, quint16 port) const;

    // The certificate kept for host and port; nothing when none is, or when its file is one
    // that other users could change.
    std::optional<QSslCertificate> find(const QString& host, quint16 port) const;
    // Keeps certificate for host and port in place of any kept before; false when it cannot
    // be written.
    bool keep(const QString& host, quint16 port, const QSslCertificate& certificate) const;

private:
    QString m_directory;
};

// What to do with a certificate the handshake found fault with.
enum class CertificateVerdict
{
    Accept,  // the one kept for this server, faulted only for its missing authority
    Ask,     // faulted only for its missing authority, and none is kept: the user may trust it
    Changed, // another certificate than the one kept for this server
    Refuse,  // any other fault: a wrong name, its dates, a broken chain
};

CertificateVerdict judgeCertificate(const QList<QSslError>& errors,
                                    const QSslCertificate& presented,
                                    const std::optional<QSslCertificate>& kept);

// The SHA-256 of the whole certificate, as colon-separated hex pairs.
QString certificateFingerprint(const QSslCertificate& certificate);

} // namespace nuv::pop3
