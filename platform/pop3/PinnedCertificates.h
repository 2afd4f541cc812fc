// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <optional>

namespace nuv::pop3 {

// What is kept for one server: nothing, a certificate, or a file that cannot be used.
struct KeptCertificate
{
    std::optional<QSslCertificate> certificate;
    // Why the file kept for the server was set aside, in a sentence that names it; empty
    // when nothing is kept or the certificate is usable.
    QString unusable = {};

    bool isUnusable() const { return !unusable.isEmpty(); }
};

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

    // The certificate kept for host and port. A file there that is not a private, regular,
    // complete certificate file of this user's, in a folder others cannot write, is
    // unusable: a file that others could have put or changed is never trusted, and never
    // silently taken for none either.
    KeptCertificate find(const QString& host, quint16 port) const;
    // Keeps certificate for host and port in place of any kept before. Empty when done, else
    // why it could not be written and what to do, in a sentence that names the file.
    QString keep(const QString& host, quint16 port, const QSslCertificate& certificate) const;

private:
    QString m_directory;
};

// What to do with a certificate the handshake found fault with.
enum class CertificateVerdict
{
    Accept,   // the one kept for this server, faulted only for its missing authority
    Ask,      // faulted only for its missing authority, and none is kept: the user may trust it
    Changed,  // another certificate than the one kept for this server
    Refuse,   // any other fault: a wrong name, its dates, a broken chain
    Unusable, // the file kept for this server cannot be used
};

CertificateVerdict judgeCertificate(const QList<QSslError>& errors,
                                    const QSslCertificate& presented, const KeptCertificate& kept);

// The SHA-256 of the whole certificate, as colon-separated hex pairs.
QString certificateFingerprint(const QSslCertificate& certificate);

} // namespace nuv::pop3
