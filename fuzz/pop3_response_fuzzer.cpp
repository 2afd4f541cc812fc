// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary server bytes to the POP3 response and header parsing, as the client meets
// them: a status line, then a message (header block, body) or a UIDL listing, read in pieces of
// varying size.
#include "platform/pop3/EncodedWords.h"
#include "platform/pop3/HeaderBlockParser.h"
#include "platform/pop3/ResponseReader.h"
#include "platform/pop3/UniqueIdList.h"

#include <cstddef>
#include <cstdint>

using namespace nuv::pop3;

namespace {
#ifdef NUV_FUZZ_CLIENT_BOUNDS
// The client's own bounds: a header line, and so a value handed to the decoder, may be as
// long as the whole header block.
const HeaderBlockParser::Limits headerLimits{};
#else
// Small bounds, so that short inputs reach every limit.
const HeaderBlockParser::Limits headerLimits{4096, 64};
#endif
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the piece size, so splits at every position get exercised, and
    // whether a UIDL listing follows the status line, for a mailbox small enough that a listing
    // outgrows it or too large for a 16-bit request to name every message.
    const size_t piece = 1 + data[0] % 64;
    const bool listing = (data[0] & 0x80) != 0;
    UniqueIdList ids((data[0] & 0x40) != 0 ? 100000 : 8);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    ResponseReader reader;
    HeaderBlockParser headers(headerLimits);
    enum class Stage
    {
        Status,
        Headers,
        Body,
        Listing,
        Done
    } stage = Stage::Status;
    for (size_t offset = 0; offset < length && stage != Stage::Done; offset += piece) {
        reader.append(QByteArray(bytes + offset, qsizetype(std::min(piece, length - offset))));
        bool progress = true;
        while (progress && stage != Stage::Done) {
            progress = false;
            QByteArray line;
            switch (stage) {
            case Stage::Status:
                if (reader.readLine(line, 512) == ResponseReader::Result::Line) {
                    decodeHeaderValue(line);
                    reader.beginMultiLine();
                    stage = listing ? Stage::Listing : Stage::Headers;
                    progress = true;
                } else if (reader.buffered() > 600) {
                    stage = Stage::Done;
                }
                break;
            case Stage::Headers: {
                const auto result = reader.readMultiLineLine(line, headerLimits.maxBlockSize);
                if (result == ResponseReader::Result::End) {
                    headers.finish();
                    stage = Stage::Done;
                } else if (result == ResponseReader::Result::TooLong) {
                    stage = Stage::Done;
                } else if (result == ResponseReader::Result::Line) {
                    const auto added = headers.addLine(line);
                    progress = true;
                    if (added == HeaderBlockParser::Result::TooLarge ||
                        added == HeaderBlockParser::Result::TooMany) {
                        stage = Stage::Done;
                    } else if (added != HeaderBlockParser::Result::Added) {
                        headers.finish();
                        stage = Stage::Body;
                    }
                }
                break;
            }
            case Stage::Body: {
                QByteArray chunk;
                if (reader.readMultiLineData(chunk) == ResponseReader::Result::End)
                    stage = Stage::Done;
                break;
            }
            case Stage::Listing: {
                const auto result = reader.readMultiLineLine(line, 8192);
                if (result == ResponseReader::Result::End) {
                    ids.finish();
                    stage = Stage::Done;
                } else if (result == ResponseReader::Result::TooLong) {
                    stage = Stage::Done;
                } else if (result == ResponseReader::Result::Line) {
                    progress = true;
                    if (ids.addLine(line) == UniqueIdList::Result::TooMany)
                        stage = Stage::Done;
                }
                break;
            }
            case Stage::Done:
                break;
            }
        }
    }
    return 0;
}
