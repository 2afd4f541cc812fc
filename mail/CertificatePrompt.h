// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>

class QSslCertificate;

namespace nuv {

class HeldBoxes;

// Whether the user trusts a certificate no authority vouches for. Asked once per certificate
// and server while the program runs: a No stands until the next start, and checks that fail
// for it while the question is open ask nothing more.
class CertificatePrompt
{
public:
    explicit CertificatePrompt(HeldBoxes& heldBoxes) : m_heldBoxes(heldBoxes) {}

    // True when the user was asked now and said yes.
    bool ask(const QString& server, const QSslCertificate& certificate);

private:
    HeldBoxes& m_heldBoxes;
    // Each server and certificate fingerprint the user was asked about.
    QSet<QString> m_asked;
};

} // namespace nuv
