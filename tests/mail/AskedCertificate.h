// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestCertificate.h"
#include "platform/pop3/Ipopct.h"

#include <QSslCertificate>
#include <QString>

namespace nuv::test {

// The certificate question as the client hands it to the window, each for a server of its
// own, since the window asks about one once a run. Trust() only notes the answer.
class AskedCertificate : public pop3::UntrustedCertificate
{
public:
    AskedCertificate()
    {
        static int made = 0;
        m_server = QStringLiteral("mail%1.test:995").arg(++made);
    }
    QString Server() const override { return m_server; }
    const QSslCertificate& Certificate() const override { return testCertificate().certificate; }
    void Trust() override { trusted = true; }
    bool trusted = false;

private:
    QString m_server;
};

} // namespace nuv::test
