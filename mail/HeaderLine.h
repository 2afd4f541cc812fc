// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Ipopct.h"

#include <QString>

namespace nuv {

// Which of the optional parts a header line shows, as the Notify page's check boxes say.
struct HeaderLineParts
{
    bool from = false;
    bool date = false;
    bool priority = false;
};

// The four values a header line is made of, with their defaults for missing or empty ones.
struct HeaderValues
{
    QString subject;
    QString sender;
    QString date;
    QString priority;
};

// Scans the headers for "Subject", "From", "Date" and "X-Priority" (whole names, case
// sensitive, the last occurrence winning) and gives every value still empty its default.
HeaderValues scanHeaders(const pop3::DocHeaders& headers);

// The subject, then " - " and each chosen part in the order sender, date, priority.
QString buildHeaderLine(const HeaderValues& values, HeaderLineParts parts);

} // namespace nuv
