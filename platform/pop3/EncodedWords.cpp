#include "platform/pop3/EncodedWords.h"

#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace nuv::pop3 {

namespace {

struct EncodedWord
{
    QByteArray charset;
    QByteArray bytes;     // decoded from B or Q, still in the charset
    qsizetype length = 0; // of the whole word in the raw value
};

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<QByteArray> decodeQ(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out.append(' ');
        } else if (c == '=') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out.append(char(high * 16 + low));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

std::optional<QByteArray> decodeB(QByteArrayView text)
{
    auto result =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

// Parses an encoded word starting at raw[start] ("=?").
std::optional<EncodedWord> parseEncodedWord(QByteArrayView raw, qsizetype start)
{
    const qsizetype charsetEnd = raw.indexOf('?', start + 2);
    if (charsetEnd < 0 || charsetEnd == start + 2 || charsetEnd + 2 >= raw.size() ||
        raw[charsetEnd + 2] != '?')
        return std::nullopt;
    const char encoding = raw[charsetEnd + 1];
    const qsizetype textStart = charsetEnd + 3;
    const qsizetype textEnd = raw.indexOf("?=", textStart);
    if (textEnd < 0)
        return std::nullopt;
    const QByteArrayView charset = raw.sliced(start + 2, charsetEnd - start - 2);
    const QByteArrayView text = raw.sliced(textStart, textEnd - textStart);
    for (char c : charset) {
        if (isWhiteSpace(c))
            return std::nullopt;
    }
    for (char c : text) {
        if (isWhiteSpace(c))
            return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    if (encoding == 'B' || encoding == 'b')
        bytes = decodeB(text);
    else if (encoding == 'Q' || encoding == 'q')
        bytes = decodeQ(text);
    if (!bytes)
        return std::nullopt;
    EncodedWord word;
    // A language suffix ("utf-8*en") is not part of the charset's name.
    const qsizetype star = charset.indexOf('*');
    word.charset = (star < 0 ? charset : charset.first(star)).toByteArray().toLower();
    word.bytes = std::move(*bytes);
    word.length = textEnd + 2 - start;
    return word;
}

QString decodeUnencoded(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

std::optional<QString> decodeInCharset(const QByteArray& charset, const QByteArray& bytes)
{
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString decodeHeaderValue(QByteArrayView raw)
{
    QString out;
    qsizetype textStart = 0; // start of the raw bytes not yet written out
    bool afterWord = false;  // textStart is the end of an encoded word
    // A run of adjacent encoded words in one charset is decoded as one, so that a character
    // split across two words survives.
    QByteArray runCharset;
    QByteArray runBytes;
    qsizetype runStart = -1;
    qsizetype runEnd = -1;

    auto flushRun = [&] {
        if (runStart < 0)
            return;
        if (const auto text = decodeInCharset(runCharset, runBytes))
            out += *text;
        else
            out += decodeUnencoded(raw.sliced(runStart, runEnd - runStart));
        runStart = -1;
        runBytes.clear();
    };
    auto startRun = [&](EncodedWord& word, qsizetype start) {
        runCharset = std::move(word.charset);
        runBytes = std::move(word.bytes);
        runStart = start;
        runEnd = start + word.length;
    };

    qsizetype i = 0;
    while (i < raw.size()) {
        const qsizetype candidate = raw.indexOf("=?", i);
        if (candidate < 0)
            break;
        auto word = parseEncodedWord(raw, candidate);
        if (!word) {
            i = candidate + 2;
            continue;
        }
        const QByteArrayView between = raw.sliced(textStart, candidate - textStart);
        const bool onlySpace = std::all_of(between.begin(), between.end(), isWhiteSpace);
        const qsizetype wordEnd = candidate + word->length;
        if (afterWord && onlySpace) {
            // White space between adjacent encoded words is not part of the text.
            if (word->charset == runCharset) {
                runBytes += word->bytes;
                runEnd = wordEnd;
            } else {
                flushRun();
                startRun(*word, candidate);
            }
        } else {
            flushRun();
            out += decodeUnencoded(between);
            startRun(*word, candidate);
        }
        afterWord = true;
        i = textStart = wordEnd;
    }
    flushRun();
    out += decodeUnencoded(raw.sliced(textStart));
    return out;
}

} // namespace nuv::pop3
