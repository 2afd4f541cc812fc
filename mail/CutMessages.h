// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace nuv {

// The messages of the running check whose headers the client cut at their bound. Each still
// has its line and the check goes on; the status line says which messages were cut.
class CutMessages
{
public:
    void checkStarted() { m_numbers.clear(); }
    void cut(qint32 number) { m_numbers.append(number); }
    bool any() const { return !m_numbers.isEmpty(); }
    // "Message 2 cut: ...", or the first few numbers of several and how many more.
    QString statusText() const;

private:
    QList<qint32> m_numbers;
};

} // namespace nuv
