// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedPop3.h"
#include "WindowHarness.h"
#include "app/POP3Main.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/MessageBox.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>

// nuv_settings_saver FILE
//   the main window on FILE, saving generation after generation with Update until killed:
//   Application, Server, User and the saved password all name the generation. Prints
//   "saving N" before each Update and "saved N" after it; a box prints on stderr.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The key file where the tests look for it.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: nuv_settings_saver FILE\n");
        return 2;
    }
    nuv::setApplicationTitle(QStringLiteral("No Messages"));
    nuv::setErrorBoxRecorder([](const QString& title, const QString& text) {
        std::fprintf(stderr, "%s|%s\n", qPrintable(title), qPrintable(text));
    });
    nuv::TfrmPOP3 window(nuv::test::testServices(std::make_unique<nuv::test::ScriptedPop3>()),
                         QString::fromLocal8Bit(argv[1]));
    int generation = window.edtServerName->text().section(u'-', 1).toInt();
    for (;;) {
        ++generation;
        const QString suffix = QStringLiteral("-%1").arg(generation);
        window.edtOther->setText(QStringLiteral("app") + suffix);
        window.edtServerName->setText(QStringLiteral("server") + suffix);
        window.edtUser->setText(QStringLiteral("user") + suffix);
        window.edtPassword->setText(QStringLiteral("password") + suffix);
        window.chkSavePassword->setChecked(true);
        std::printf("saving %d\n", generation);
        std::fflush(stdout);
        window.btnUpdateClick(&window);
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
}
