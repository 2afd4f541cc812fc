// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/oauth/Pkce.h"

#include <gtest/gtest.h>

using namespace nuv;

// Checks the challenge against a published pair, and the random text for its length, its alphabet
// and a change between calls.
TEST(Pkce, TheChallengeIsRfc7636sS256OfTheVerifier)
{
    // RFC 7636, appendix B.
    EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, RandomTextIsUrlSafeOfTheLengthAskedAndNeverTheSame)
{
    // 32 counts random bytes: 256 bits at 6 a character make 43 characters without padding.
    const QByteArray verifier = randomUrlSafeText(32);
    EXPECT_EQ(verifier.size(), 43); // RFC 7636's shortest verifier
    for (char c : verifier)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
    EXPECT_NE(randomUrlSafeText(32), verifier);
}
