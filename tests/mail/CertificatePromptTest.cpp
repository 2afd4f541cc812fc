// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/CertificatePrompt.h"
#include "TestCertificate.h"
#include "mail/HeldBoxes.h"
#include "platform/dialogs/TrustQuestion.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

// Each certificate and server is asked about once a run, whatever the answer; while the
// question is open, the boxes of timed checks wait.
TEST(CertificatePrompt, AsksOncePerCertificateAndServer)
{
    HeldBoxes heldBoxes;
    CertificatePrompt prompt(heldBoxes);
    int asked = 0;
    bool answer = false;
    setTrustQuestionAnswerer([&](const QString&, const QString&) {
        ++asked;
        EXPECT_TRUE(heldBoxes.isDialogOpen());
        return answer;
    });
    const auto reset = qScopeGuard([] { setTrustQuestionAnswerer({}); });
    const QSslCertificate& certificate = testCertificate().certificate;

    EXPECT_FALSE(prompt.ask(u"mail.test:995"_s, certificate)) << "the user said no";
    answer = true;
    EXPECT_FALSE(prompt.ask(u"mail.test:995"_s, certificate)) << "a No stands";
    EXPECT_TRUE(prompt.ask(u"other.test:995"_s, certificate));
    EXPECT_FALSE(prompt.ask(u"other.test:995"_s, certificate));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(heldBoxes.isDialogOpen());
}
