#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace nuv::test {

// What one check of a mailbox through Nuv's client brought: the headers of each message,
// in fetch order, and the errors reported.
struct DemoCheckResult
{
    bool finished = false; // the session reached its disconnected state in time
    int count = -1;
    QList<QMap<QString, QString>> headers;
    QList<short> errors;
};

DemoCheckResult checkMailbox(const QString& server, const QString& user, const QString& password);

} // namespace nuv::test
