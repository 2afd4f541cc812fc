// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray browserAccount =
    "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
    "Password=.not_saved\nSignIn=Browser\nOAuthClient=id\n"
    "OAuthAuthorize=https://a.test/a\nOAuthTokenUrl=https://a.test/t\n";

} // namespace

TEST(SignInSettings, ABrowserAccountWithoutATokenIsNeverAskedForAPasswordAndSaysHowToSignIn)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(browserAccount);

    EXPECT_TRUE(harness.prompts.isEmpty());
    EXPECT_EQ(harness.boxes, QStringList{u"Error|POP3 Server Login Error\nSign in with the "
                                         u"browser: press Update on Options... > Server Info."_s});
    // Start-up opens no browser: the check stops before the client, and timed checks stop.
    EXPECT_TRUE(harness.pop().calls.isEmpty());
    EXPECT_TRUE(window.popTaskDisable->isChecked());
    EXPECT_TRUE(window.chkBrowserSignIn->isChecked());
    EXPECT_FALSE(window.edtPassword->isEnabled());
    EXPECT_EQ(window.lblSignIn->text(), u"Not signed in"_s);
}

TEST(SignInSettings, TheKeptTokenIsSealedWhateverSavePasswordSaysAndGoesWithThePassword)
{
    WindowHarness harness;
    TfrmPOP3& window =
        harness.startRecording(browserAccount + "OAuthRefresh=refresh-written-by-hand\n");

    // A check logs in with the token source, not the password.
    EXPECT_EQ(window.lblSignIn->text(), u"Signed in"_s);
    ASSERT_FALSE(harness.pop().calls.isEmpty());
    EXPECT_EQ(harness.pop().calls.first(), u"Connect"_s);
    EXPECT_NE(harness.pop().TokenSource(), nullptr);
    EXPECT_TRUE(harness.pop().Password().isEmpty());

    window.UpdateUserInfo();
    QByteArray text = harness.readSettings();
    EXPECT_TRUE(text.contains("\nSignIn=Browser\n"));
    EXPECT_TRUE(text.contains("\nPassword=.not_saved\n"));
    EXPECT_TRUE(text.contains("\nOAuthRefresh=nuv-sealed:1:"));
    EXPECT_FALSE(text.contains("refresh-written-by-hand"));
    EXPECT_TRUE(text.contains("\nOAuthClient=id\n")); // the keys without controls stay

    // Another user's token is not kept for this one.
    window.edtUser->setText(u"bob"_s);
    EXPECT_EQ(window.lblSignIn->text(), u"Signed in"_s); // shown again only when read
    window.UpdateUserInfo();
    EXPECT_TRUE(harness.readSettings().contains("\nOAuthRefresh=\n"));

    // Back to the password: the sign-in is named as such, and no token is kept.
    window.chkBrowserSignIn->setChecked(false);
    EXPECT_TRUE(window.edtPassword->isEnabled());
    EXPECT_TRUE(window.lblSignIn->text().isEmpty());
    window.UpdateUserInfo();
    text = harness.readSettings();
    EXPECT_TRUE(text.contains("\nSignIn=Password\n"));
    EXPECT_TRUE(text.contains("\nOAuthRefresh=\n"));
}
