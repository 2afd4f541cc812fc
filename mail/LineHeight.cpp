// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/LineHeight.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QtMath>

namespace nuv {

int lineHeightFor(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    // Most lines need no other face; laying them out would cost every line of a large list.
    const QList<uint> characters = text.toUcs4();
    if (std::all_of(characters.cbegin(), characters.cend(),
                    [&](uint c) { return metrics.inFontUcs4(c); }))
        return 0;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? qCeil(line.height()) : 0;
}

} // namespace nuv
