// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/DesktopNotifier.h"

#include <QStringList>

namespace nuv::test {

// A desktop that records what the window tells it: "show|summary|body" and "withdraw".
class RecordingNotifier : public DesktopNotifier
{
    Q_OBJECT

public:
    void show(const QString& summary, const QString& body) override
    {
        calls << QStringLiteral("show|") + summary + u'|' + body;
    }
    void withdraw() override { calls << QStringLiteral("withdraw"); }

    QStringList calls;
};

} // namespace nuv::test
