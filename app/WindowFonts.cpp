// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWidget>

namespace nuv {

namespace {

bool scalableFaceLoaded = false;

} // namespace

void loadWindowFonts()
{
    // Debian's fonts-wine ships these outside fontconfig's folders. The window's face has
    // bitmaps for 96 dpi only: at a larger scale Qt places its letters at scaled advances but
    // draws them unscaled, so they stand apart. There Tahoma, the scalable face Wine draws for
    // the same dialogs, stands in; the screens' largest scale decides, so that the window
    // reads on every screen it may move to.
    const QString fonts = QStringLiteral("/usr/share/wine/fonts/");
    if (QGuiApplication::instance() && qGuiApp->devicePixelRatio() > 1) {
        scalableFaceLoaded =
            QFontDatabase::addApplicationFont(fonts + QStringLiteral("tahoma.ttf")) >= 0;
        return;
    }
    QFontDatabase::addApplicationFont(fonts + QStringLiteral("ms_sans_serif.ttf"));
}

void fitWindowFont(QWidget* window)
{
    if (!scalableFaceLoaded)
        return;
    // Controls with faces of their own (the About page's outline faces) keep their widths.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->testAttribute(Qt::WA_SetFont)) {
            QFont own = control->font();
            own.setStretch(QFont::Unstretched);
            control->setFont(own);
        }
    }
    // Tahoma runs up to a tenth wider than the bitmap face (its parentheses, in
    // "minute(s)"); condensed this much, every caption keeps inside the box laid out for the
    // bitmap face.
    QFont font = window->font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setStretch(89);
    window->setFont(font);
}

} // namespace nuv
