// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/HeaderLine.h"
#include "mail/LineHeight.h"
#include "notify/MailNotice.h"

namespace nuv {

void TfrmPOP3::POP1DocOutput(QObject*, pop3::DocOutput& DocOutput)
{
    switch (DocOutput.State()) {
    case pop3::DocStateBegin:
        POP3StatusBar->showMessage(QStringLiteral("Initiating header transfer"));
        break;
    case pop3::DocStateHeaders: {
        POP3StatusBar->showMessage(QStringLiteral("Retrieving headers"));
        const HeaderValues values = scanHeaders(DocOutput.Headers());
        const QString line = buildHeaderLine(
            values, {chkFrom->isChecked(), chkDate->isChecked(), chkPriority->isChecked()});
        lstHeaders->addItem(line);
        fitLineHeight(line);
        // The message asked for last is the one being transferred.
        m_mailNotice->line(POP1->UniqueId(static_cast<quint16>((NextMessage - 1) & 0xFFFF)),
                           DocOutput.Headers(), line);
        break;
    }
    case pop3::DocStateData:
        POP3StatusBar->showMessage(
            QStringLiteral("Retrieving data - %1 bytes").arg(DocOutput.BytesTransferred()));
        DocOutput.GetData();
        break;
    case pop3::DocStateEnd:
        endOfMessage();
        break;
    default:
        break;
    }
}

// Every line is as high as the tallest one needs, so that a face standing in for characters
// the list's own lacks (CJK, emoji), often taller, does not reach into the next line.
void TfrmPOP3::fitLineHeight(const QString& line)
{
    const int needed = lineHeightFor(lstHeaders->font(), line);
    if (needed > lstHeaders->ItemHeight())
        lstHeaders->setItemHeight(needed);
}

// A new check starts at the layout's height again.
void TfrmPOP3::resetLineHeight()
{
    if (lstHeaders->ItemHeight() != headerLineHeight)
        lstHeaders->setItemHeight(headerLineHeight);
}

} // namespace nuv
