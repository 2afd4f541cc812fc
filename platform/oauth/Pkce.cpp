// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/oauth/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <vector>

namespace nuv {

namespace {

// The URL alphabet has - and _ in place of + and /, so the text needs no escaping in a query.
constexpr auto urlSafe = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QByteArray randomUrlSafeText(int bytes)
{
    // Rounded up to whole 32-bit words: 32 bytes take 8 words and give 43 characters, 33 bytes
    // take 9 words, of which 3 bytes go unused.
    std::vector<quint32> words((bytes + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char*>(words.data()), bytes).toBase64(urlSafe);
}

QByteArray pkceChallenge(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(urlSafe);
}

} // namespace nuv
