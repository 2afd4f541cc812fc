#include "NuvVersion.h"
#include "app/POP3Main.h"
#include "app/RunFirst.h"
#include "app/SettingsPath.h"
#include "app/WindowFonts.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/pop3/TPOP.h"

#include <QApplication>

int main(int argc, char** argv)
{
    nuv::RunFirst();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nuv"));
    QApplication::setApplicationVersion(QStringLiteral(NUV_VERSION));
    nuv::setApplicationTitle(QStringLiteral("No Messages"));
    nuv::loadWindowFonts();

    // Created hidden: until a tray command shows it, the program is only its tray icon.
    nuv::TfrmPOP3 frmPOP3(std::make_unique<nuv::pop3::TPOP>(), nuv::settingsFilePath());
    return QApplication::exec();
}
