// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/dialogs/TrustQuestion.h"

#include <QCryptographicHash>
#include <QSslCertificate>

namespace nuv {

void TfrmPOP3::POP1CertificateUntrusted(QObject*, pop3::UntrustedCertificate& Certificate)
{
    // Asked once per certificate and server while the program runs: a No stands until the
    // next start, and checks that fail for it while the question is open ask nothing more.
    const QString asked =
        Certificate.Server() + u' ' +
        QString::fromLatin1(Certificate.Certificate().digest(QCryptographicHash::Sha256).toHex());
    if (m_certificatesAsked.contains(asked))
        return;
    m_certificatesAsked.insert(asked);
    bool trusted = false;
    {
        const auto open = m_heldBoxes.dialogOpen();
        trusted = askToTrustCertificate(Certificate.Server(), Certificate.Certificate());
    }
    if (!trusted)
        return;
    Certificate.Trust();
    // The failed check is tried again with the certificate trusted.
    checkAtOnce(this);
}

} // namespace nuv
