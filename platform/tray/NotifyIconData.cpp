// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/NotifyIconData.h"

#include <QTextDocument>
#include <cstring>

namespace nuv {

namespace {

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

void setTip(NotifyIconData& data, const QString& tip)
{
    const QByteArray utf8 = tip.toUtf8();
    qsizetype length = std::min<qsizetype>(utf8.size(), sizeof data.szTip - 1);
    // A cut inside a multi-byte sequence moves back to the sequence's first byte.
    if (length < utf8.size()) {
        while (length > 0 && isContinuationByte(utf8[length]))
            --length;
    }
    std::memset(data.szTip, 0, sizeof data.szTip);
    std::memcpy(data.szTip, utf8.constData(), length);
}

QString tipText(const NotifyIconData& data)
{
    QString text =
        QString::fromUtf8(data.szTip, qsizetype(qstrnlen(data.szTip, sizeof data.szTip - 1)));
    // Tool tips on an XEmbed tray render anything that looks like markup as rich text; a
    // word joiner after each '<' and '&' keeps the text literal and shows as nothing.
    if (Qt::mightBeRichText(text)) {
        text.replace(u'<', QStringLiteral("<\u2060"));
        text.replace(u'&', QStringLiteral("&\u2060"));
    }
    return text;
}

} // namespace nuv
