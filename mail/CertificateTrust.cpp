// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/CertificatePrompt.h"

#include <QSslCertificate>

namespace nuv {

void TfrmPOP3::POP1CertificateUntrusted(QObject*, pop3::UntrustedCertificate& Certificate)
{
    if (!m_certificatePrompt->ask(Certificate.Server(), Certificate.Certificate()))
        return;
    Certificate.Trust();
    // The failed check is tried again with the certificate trusted.
    checkAtOnce(this);
}

} // namespace nuv
