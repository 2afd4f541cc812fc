// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/LineHeight.h"

#include <QRawFont>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace nuv {

int lineHeightFor(const QFont& font, const QString& text)
{
    // Most lines need no other face; laying them out would cost every line of a large list.
    // The face the font resolves to, without the faces that stand in for it.
    const QRawFont face = QRawFont::fromFont(font);
    const QList<uint> characters = text.toUcs4();
    if (std::all_of(characters.cbegin(), characters.cend(),
                    [&](uint c) { return face.supportsCharacter(c); }))
        return 0;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? qCeil(line.height()) : 0;
}

} // namespace nuv
