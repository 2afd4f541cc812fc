// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace nuv {

// Random text for a sign-in's state and PKCE verifier: bytes of the system's secure random
// source in base64url, without padding.
QByteArray randomUrlSafeText(int bytes);

// RFC 7636's S256 challenge of a verifier: base64url of its SHA-256, without padding.
QByteArray pkceChallenge(const QByteArray& verifier);

} // namespace nuv
