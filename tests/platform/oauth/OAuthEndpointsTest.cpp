// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/oauth/OAuthEndpoints.h"

#include <gtest/gtest.h>

using namespace nuv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how endpointsFor combines a mail server's name with the settings' keys, and what
// endpointsProblem says about the result. The first two tests look at the combination: a known
// server brings its provider's values, and keys that are set replace them one by one. The
// parameterised test sends the keys of each row through both functions and compares the start of
// the message.
TEST(OAuthEndpoints, KnownServersHaveTheirProvidersEndpointsAndScopes)
{
    // The mixed case shows that the server's name is matched without regard to case.
    const OAuthEndpoints microsoft = endpointsFor(u"Outlook.Office365.com"_s, {});
    EXPECT_EQ(microsoft.authorizeUrl.host(), u"login.microsoftonline.com"_s);
    EXPECT_EQ(microsoft.tokenUrl.path(), u"/common/oauth2/v2.0/token"_s);
    EXPECT_EQ(microsoft.scope, u"https://outlook.office.com/POP.AccessAsUser.All offline_access"_s);
    const OAuthEndpoints google = endpointsFor(u"pop.gmail.com"_s, {});
    EXPECT_EQ(google.tokenUrl, QUrl(u"https://oauth2.googleapis.com/token"_s));
    EXPECT_EQ(google.scope, u"https://mail.google.com/"_s);
    EXPECT_FALSE(knownProvider(u"mail.example.org"_s));
}

TEST(OAuthEndpoints, TheSettingsKeysOverrideTheKnownProviderAndAnOwnClientTakesNoBuiltInSecret)
{
    // The second key, the authorize address, is left empty, so Google's is expected to remain
    // while the other three are replaced.
    const OAuthEndpoints own =
        endpointsFor(u"pop.gmail.com"_s, {u"mine"_s, QString(), u"https://t.test/token"_s, u"s"_s});
    EXPECT_EQ(own.clientId, u"mine"_s);
    EXPECT_TRUE(own.clientSecret.isEmpty());
    EXPECT_EQ(own.authorizeUrl, QUrl(u"https://accounts.google.com/o/oauth2/v2/auth"_s));
    EXPECT_EQ(own.tokenUrl, QUrl(u"https://t.test/token"_s));
    EXPECT_EQ(own.scope, u"s"_s);
}

struct ProblemCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    OAuthKeys keys;
    const char* problemStart; // empty: none
};

// The keys are client id, authorize address, token address and scope. No provider is known for
// mail.test, so nothing fills in what a row leaves out. Plain http is taken only in the row where
// both addresses are on this machine.
const ProblemCase problemCases[] = {
    {"NoClientIdSaysWhereToGetOne",
     {QString(), u"https://a.test/a"_s, u"https://a.test/t"_s, {}},
     "No client id is set for signing in to mail.test. Register Nuv"},
    {"NoEndpoints", {u"id"_s, {}, {}, {}}, "No sign-in addresses are known for mail.test"},
    {"PlainHttpElsewhereIsRefused",
     {u"id"_s, u"http://a.test/a"_s, u"https://a.test/t"_s, {}},
     "The sign-in addresses OAuthAuthorize and OAuthTokenUrl in pop3c.ini must begin with"},
    {"PlainHttpToThisMachineIsTaken",
     {u"id"_s, u"http://127.0.0.1:8/a"_s, u"http://localhost:8/t"_s, {}},
     ""},
    {"HttpsIsTaken", {u"id"_s, u"https://a.test/a"_s, u"https://a.test/t"_s, {}}, ""},
};

class EndpointsProblem : public ::testing::TestWithParam<ProblemCase>
{
};

TEST_P(EndpointsProblem, SaysWhatKeepsASignInFromStarting)
{
    const ProblemCase& c = GetParam();
    const QString problem = endpointsProblem(endpointsFor(u"mail.test"_s, c.keys), u"mail.test"_s);
    // Needs its own branch, because every string starts with an empty one and startsWith would
    // accept any problem.
    if (c.problemStart[0] == 0)
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    else
        EXPECT_TRUE(problem.startsWith(QString::fromLatin1(c.problemStart)))
            << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, EndpointsProblem, ::testing::ValuesIn(problemCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
