// SPDX-License-Identifier: GPL-3.0-or-later
// Times how long the client takes to turn one header block of nearly the largest size it
// accepts (256 KB) into decoded headers, as it does for every message of every check on the
// window's thread: a plain subject of that size beside hostile ones built to make a decoder
// search far ahead from every "=?". Prints the median of RUNS for each.
//
//   nuv_bench_headers [RUNS]   (default 21)
#include "platform/pop3/HeaderBlockParser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace nuv::pop3;

namespace {

struct Shape
{
    const char* name;
    QByteArray unit; // repeated to fill the value
};

// A "Subject:" line whose value repeats the unit up to just under the header block's bound.
QByteArray subjectLine(const QByteArray& unit)
{
    const qsizetype room = HeaderBlockParser::Limits{}.maxBlockSize - 64;
    QByteArray line = "Subject: ";
    while (line.size() + unit.size() <= room)
        line += unit;
    return line;
}

double decodeMilliseconds(const QByteArray& line)
{
    QElapsedTimer clock;
    clock.start();
    HeaderBlockParser parser;
    if (parser.addLine(line) != HeaderBlockParser::Result::Added ||
        parser.addLine({}) != HeaderBlockParser::Result::EndOfHeaders) {
        std::fprintf(stderr, "the parser refused the header block\n");
        std::exit(1);
    }
    const QList<DocHeader> headers = parser.finish();
    const double elapsed = clock.nsecsElapsed() / 1e6;
    if (headers.size() != 1 || headers[0].Value.isEmpty()) {
        std::fprintf(stderr, "the parser lost the subject\n");
        std::exit(1);
    }
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
    if (runs < 1) {
        std::fprintf(stderr, "usage: nuv_bench_headers [RUNS]\n");
        return 2;
    }
    const Shape shapes[] = {
        {"plain text", "plain subject text "},
        {"valid words", "=?utf-8?q?caf=C3=A9?= "},
        {"unclosed Q words", "=?utf-8?q?a"},
        {"unclosed B words", "=?utf-8?b?QUJD"},
        {"bare \"=?\"", "=?"},
        {"words in two charsets", "=?koi8-r?q?a?= =?iso-8859-2?q?b?= "},
    };
    std::printf("%-24s %8s %12s\n", "256 KB subject", "bytes", "median ms");
    for (const Shape& shape : shapes) {
        const QByteArray line = subjectLine(shape.unit);
        QList<double> times;
        for (int run = 0; run < runs; ++run)
            times.append(decodeMilliseconds(line));
        std::sort(times.begin(), times.end());
        std::printf("%-24s %8lld %12.2f\n", shape.name, static_cast<long long>(line.size()),
                    times[times.size() / 2]);
    }
    return 0;
}
