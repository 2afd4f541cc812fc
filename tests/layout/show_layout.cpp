// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowFonts.h"
#include "ui_POP3Main.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTimer>
#include <cstdio>

// Shows the main window's bare layout on the page given as the first argument (0-4) in the
// program's own faces and, once it has been painted, prints its client area on the screen,
// in the screen's pixels, as "x y width height" for a screenshot. Further arguments are font
// files to load first, to see the layout in a candidate face.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    for (int i = 2; i < argc; ++i)
        QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[i]));
    nuv::loadWindowFonts();
    QWidget form;
    Ui::TfrmPOP3 ui;
    ui.setupUi(&form);
    nuv::fitWindowFont(&form);
    ui.PageControl->setCurrentIndex(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0);
    form.move(0, 0);
    form.show();
    QTimer::singleShot(500, &form, [&form] {
        const qreal ratio = form.devicePixelRatioF();
        const QRect area(form.mapToGlobal(QPoint(0, 0)) * ratio, form.size() * ratio);
        std::printf("%d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
        std::fflush(stdout);
    });
    return app.exec();
}
