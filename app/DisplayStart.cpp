// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayStart.h"

#include <QByteArray>
#include <QList>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace nuv {

namespace {

// Holds copies, because the context's pointers need not outlive the handler's call.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// Qt's handler is a plain function with no object to reach, so the state is shared by the file and
// only one DisplayStart may live at a time.
QtMessageHandler previousHandler = nullptr;
QByteArray unreachable;
QList<HeldMessage> held;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Ends the process here, since Qt aborts once a handler returns from a fatal message.
    if (type == QtFatalMsg) {
        std::fputs(unreachable.constData(), stderr);
        std::fflush(stderr);
        // Nothing of the program is set up yet that an exit would need to undo.
        std::_Exit(1);
    }
    held.append({type, context.category, text});
}

} // namespace

DisplayStart::DisplayStart(const QString& unreachableLine)
{
    unreachable = unreachableLine.toLocal8Bit();
    previousHandler = qInstallMessageHandler(holdMessage);
}

DisplayStart::~DisplayStart()
{
    // The earlier handler goes back first; otherwise the messages passed on below would come to
    // holdMessage and be held again.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : std::exchange(held, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace nuv
