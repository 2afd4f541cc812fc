// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/CertificatePrompt.h"

#include "mail/HeldBoxes.h"
#include "platform/dialogs/TrustQuestion.h"

#include <QCryptographicHash>
#include <QSslCertificate>

namespace nuv {

// Keys each question by server and SHA-256 fingerprint, so a repeat returns false without a
// dialog.
bool CertificatePrompt::ask(const QString& server, const QSslCertificate& certificate)
{
    const QString asked =
        server + u' ' + QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
    if (m_asked.contains(asked))
        return false;
    // Recorded before the question opens, so a check that fails meanwhile finds the entry and asks
    // nothing.
    m_asked.insert(asked);
    const auto open = m_heldBoxes.dialogOpen();
    return askToTrustCertificate(server, certificate);
}

} // namespace nuv
