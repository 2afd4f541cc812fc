// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/EncodedWords.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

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

bool isBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

// The next position at or after a given one where something is found in the raw value.
// The positions asked for never decrease, so a position found once answers every later
// question up to it: each search covers bytes that no earlier one covered, and a value is
// searched through once, however many candidate words it holds.
class ForwardSearch
{
public:
    using Find = qsizetype (*)(QByteArrayView raw, qsizetype from);

    ForwardSearch(QByteArrayView raw, Find find) : m_raw(raw), m_find(find) {}

    qsizetype from(qsizetype position)
    {
        const bool answered = m_found >= position || (m_found < 0 && m_searchedFrom <= position);
        if (!answered) {
            m_searchedFrom = position;
            m_found = m_find(m_raw, position);
        }
        return m_found;
    }

private:
    QByteArrayView m_raw;
    Find m_find;
    qsizetype m_searchedFrom = std::numeric_limits<qsizetype>::max();
    qsizetype m_found = -1;
};

qsizetype findQuestionMark(QByteArrayView raw, qsizetype from)
{
    return raw.indexOf('?', from);
}

qsizetype findWordEnd(QByteArrayView raw, qsizetype from)
{
    return raw.indexOf("?=", from);
}

qsizetype findWhiteSpace(QByteArrayView raw, qsizetype from)
{
    const auto found = std::find_if(raw.begin() + from, raw.end(), isWhiteSpace);
    return found == raw.end() ? -1 : found - raw.begin();
}

// The searches that parsing encoded words makes, for candidates met from left to right.
struct WordSearches
{
    explicit WordSearches(QByteArrayView raw)
        : questionMark(raw, findQuestionMark), wordEnd(raw, findWordEnd),
          whiteSpace(raw, findWhiteSpace)
    {}
    ForwardSearch questionMark;
    ForwardSearch wordEnd;
    ForwardSearch whiteSpace;
};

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
    // Grows as it goes rather than reserving the whole text: a text that runs on over later
    // candidate words is rejected at their "=?", and a value of many such candidates would
    // otherwise allocate its own length once for each of them.
    QByteArray out;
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
    // Stops at the first byte outside the alphabet, before the text is copied: a text that
    // runs on over later candidate words holds their '?' and is rejected there.
    if (!std::all_of(text.begin(), text.end(), isBase64))
        return std::nullopt;
    auto result =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

// Parses an encoded word starting at raw[start] ("=?"). Candidates are parsed from left to
// right, all with the same searches.
std::optional<EncodedWord> parseEncodedWord(QByteArrayView raw, qsizetype start,
                                            WordSearches& searches)
{
    const qsizetype charsetEnd = searches.questionMark.from(start + 2);
    if (charsetEnd < 0 || charsetEnd == start + 2 || charsetEnd + 2 >= raw.size() ||
        raw[charsetEnd + 2] != '?')
        return std::nullopt;
    const char encoding = raw[charsetEnd + 1];
    const qsizetype textStart = charsetEnd + 3;
    const qsizetype textEnd = searches.wordEnd.from(textStart);
    if (textEnd < 0)
        return std::nullopt;
    // Neither the charset nor the text may hold white space.
    const qsizetype space = searches.whiteSpace.from(start + 2);
    if (space >= 0 && space < textEnd)
        return std::nullopt;
    const QByteArrayView charset = raw.sliced(start + 2, charsetEnd - start - 2);
    const QByteArrayView text = raw.sliced(textStart, textEnd - textStart);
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

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

QString decodeUnencoded(QByteArrayView bytes)
{
    // ASCII, as nearly every value is, reads the same as UTF-8 and as Latin-1.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// The decoders of one header value by charset name: finding a charset's converter costs far
// more than decoding a short word, and a value may hold thousands of words.
class CharsetDecoders
{
public:
    std::optional<QString> decode(const QByteArray& charset, const QByteArray& bytes)
    {
        auto [found, added] = m_decoders.try_emplace(charset);
        if (added)
            found->second = QStringDecoder(charset.constData(), QStringDecoder::Flag::Stateless);
        QStringDecoder& decoder = found->second;
        if (!decoder.isValid())
            return std::nullopt;
        decoder.resetState();
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }

private:
    std::unordered_map<QByteArray, QStringDecoder> m_decoders;
};

} // namespace

QString decodeHeaderValue(QByteArrayView raw)
{
    if (!raw.contains("=?"))
        return decodeUnencoded(raw);
    QString out;
    qsizetype textStart = 0; // start of the raw bytes not yet written out
    bool afterWord = false;  // textStart is the end of an encoded word
    // A run of adjacent encoded words in one charset is decoded as one, so that a character
    // split across two words survives.
    QByteArray runCharset;
    QByteArray runBytes;
    CharsetDecoders decoders;
    qsizetype runStart = -1;
    qsizetype runEnd = -1;

    auto flushRun = [&] {
        if (runStart < 0)
            return;
        if (const auto text = decoders.decode(runCharset, runBytes))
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

    WordSearches searches(raw);
    qsizetype i = 0;
    while (i < raw.size()) {
        const qsizetype candidate = raw.indexOf("=?", i);
        if (candidate < 0)
            break;
        auto word = parseEncodedWord(raw, candidate, searches);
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
