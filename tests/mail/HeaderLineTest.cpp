// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/HeaderLine.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <vector>

using namespace nuv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the one-line summary of a message, which is made in two steps: scanHeaders picks the four
// headers it knows out of the list, and buildHeaderLine joins their values, or defaults for them,
// with " - ". Headers serves a vector through the client's interface, counting from 1, and each
// LineCase pairs such a list and a choice of parts with the line expected.
class Headers : public pop3::DocHeaders
{
public:
    explicit Headers(std::vector<pop3::DocHeader> headers) : m_headers(std::move(headers)) {}
    int Count() const override { return int(m_headers.size()); }
    const pop3::DocHeader& Item(int i) const override { return m_headers.at(i - 1); }

private:
    std::vector<pop3::DocHeader> m_headers;
};

struct LineCase
{
    const char* name;
    std::vector<pop3::DocHeader> headers;
    // The subject is not among the choices, as it is in every line: with {} a message that has
    // both Subject and From gives just "Hi".
    HeaderLineParts parts;
    QString line;
};

constexpr HeaderLineParts all{true, true, true};

} // namespace

TEST(HeaderLine, IsBuiltFromTheFourHeadersAndTheChosenParts)
{
    // The scan keeps the last value of a repeated header even if it is empty, and the default is
    // chosen afterwards. So "first" followed by an empty Subject gives "No Subject", not "first".
    const std::vector<LineCase> cases = {
        {"none of the four, all parts",
         {},
         all,
         u"No Subject - Sender Unknown - No Date - 3 (Normal)"_s},
        {"subject alone", {{u"Subject"_s, u"Hi"_s}, {u"From"_s, u"a@b"_s}}, {}, u"Hi"_s},
        {"parts in fixed order",
         {{u"X-Priority"_s, u"1 (Highest)"_s},
          {u"Date"_s, u"Mon"_s},
          {u"From"_s, u"a@b"_s},
          {u"Subject"_s, u"Hi"_s}},
         all,
         u"Hi - a@b - Mon - 1 (Highest)"_s},
        {"only date chosen", {{u"Date"_s, u"Mon"_s}}, {false, true, false}, u"No Subject - Mon"_s},
        {"names differing in case are not recognised",
         {{u"subject"_s, u"lower"_s}, {u"FROM"_s, u"upper"_s}},
         all,
         u"No Subject - Sender Unknown - No Date - 3 (Normal)"_s},
        {"the last occurrence wins",
         {{u"Subject"_s, u"first"_s}, {u"Subject"_s, u"second"_s}},
         {},
         u"second"_s},
        {"an empty last occurrence gives the default",
         {{u"Subject"_s, u"first"_s}, {u"Subject"_s, QString()}},
         {},
         u"No Subject"_s},
        {"only the priority",
         {{u"X-Priority"_s, u"5"_s}},
         all,
         u"No Subject - Sender Unknown - No Date - 5"_s},
        {"values stay as handed over", {{u"Subject"_s, u"  <b>x</b>\t"_s}}, {}, u"  <b>x</b>\t"_s},
        {"a name with a prefix is another header",
         {{u"Subject-X"_s, u"no"_s}},
         {},
         u"No Subject"_s},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(buildHeaderLine(scanHeaders(Headers(c.headers)), c.parts), c.line) << c.name;
}
