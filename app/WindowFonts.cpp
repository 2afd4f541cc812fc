#include "app/WindowFonts.h"

#include <QFontDatabase>

namespace nuv {

void loadWindowFonts()
{
    // Debian's fonts-wine ships it outside fontconfig's folders.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"));
}

} // namespace nuv
