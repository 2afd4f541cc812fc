// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QSslCertificate;

namespace nuv {

// The certificate as the user is shown it before trusting it, each on a labelled line of its
// own: the SHA-256 fingerprint of its DER form, computed here, the dates it is valid between,
// and each field of its subject and issuer, its line breaks, controls and bidi formatting
// characters shown as their codes and a long one cut.
QString certificateDetails(const QSslCertificate& certificate);

// Asks "Trust this certificate for <server>?" with the certificate's details, Yes and No,
// No the default (Enter and Escape both refuse). Modal with a nested event loop, like the
// error box. True for Yes.
bool askToTrustCertificate(const QString& server, const QSslCertificate& certificate);

// Test seam: while set, the answerer is asked instead of showing the box.
using TrustQuestionAnswerer = std::function<bool(const QString& question, const QString& details)>;
void setTrustQuestionAnswerer(TrustQuestionAnswerer answerer);

} // namespace nuv
