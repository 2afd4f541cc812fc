// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/OpenFileDialog.h"

#include "QtPrinters.h"

#include "ModalAnswer.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives nuv::OpenFileDialog through Execute in two ways. Most tests set an answerer, which gets
// the prepared QFileDialog and returns a path for OK or nullopt for Cancel; the last two work the
// real dialog by typing a name. After Execute they read back the file name and the filter index,
// which the dialog object keeps from one call to the next.
constexpr int options772 = nuv::OpenFileDialog::ofHideReadOnly |
                           nuv::OpenFileDialog::ofPathMustExist |
                           nuv::OpenFileDialog::ofFileMustExist;

// The answerer is static and outlives the dialog member, while its lambdas refer to locals of a
// test's body. The destructor therefore clears it before the next test starts.
class OpenFileDialog : public ::testing::Test
{
protected:
    OpenFileDialog() { dialog.setTitle("POP3: Open File"); }
    ~OpenFileDialog() override { nuv::OpenFileDialog::setAnswerer({}); }

    // Clears the file name but leaves the filter index and the title alone, so a second call
    // within a test keeps the entry chosen at the last OK.
    void prepare(const QString& filter, const QString& defaultExt)
    {
        dialog.setFilter(filter);
        dialog.setDefaultExt(defaultExt);
        dialog.setFileName(QString());
        dialog.setOptions(options772);
    }

    nuv::OpenFileDialog dialog;
};

// The filter is a list of label and pattern pairs, all separated by "|"; nameFilters is what
// QFileDialog must show for them.
struct FilterCase
{
    const char* filter;
    const char* defaultExt;
    QStringList nameFilters;
};

// A label that already ends in its pattern is not given it twice. "Sounds|*.wav;*.ogg" gains it,
// with the semicolon turned into a space: "Sounds (*.wav *.ogg)".
const FilterCase filterCases[] = {
    {"Wave File (*.wav)|*.wav", "txt", {"Wave File (*.wav)"}},
    {"Executable File (*.exe)|*.exe|Batch File (*.bat)|*.bat|Command File (*.cmd)|*.cmd",
     "exe",
     {"Executable File (*.exe)", "Batch File (*.bat)", "Command File (*.cmd)"}},
    {"Sounds|*.wav;*.ogg|All|*", "", {"Sounds (*.wav *.ogg)", "All (*)"}},
};

TEST_F(OpenFileDialog, AnswererSeesThePreparedDialog)
{
    for (const FilterCase& row : filterCases) {
        SCOPED_TRACE(row.filter);
        prepare(row.filter, row.defaultExt);
        bool asked = false;
        nuv::OpenFileDialog::setAnswerer([&](QFileDialog& shown) -> std::optional<QString> {
            asked = true;
            EXPECT_EQ(shown.windowTitle(), "POP3: Open File");
            EXPECT_EQ(shown.nameFilters(), row.nameFilters);
            EXPECT_EQ(shown.selectedNameFilter(), row.nameFilters.first());
            EXPECT_EQ(shown.defaultSuffix(), row.defaultExt);
            EXPECT_EQ(shown.fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(shown.acceptMode(), QFileDialog::AcceptOpen);
            return std::nullopt;
        });
        EXPECT_FALSE(dialog.Execute());
        // Execute also returns false on Cancel, so only this shows that the checks in the answerer
        // ran.
        EXPECT_TRUE(asked);
    }
}

TEST_F(OpenFileDialog, OkGivesTheFullPathCancelChangesNothing)
{
    prepare("Wave File (*.wav)|*.wav", "txt");
    nuv::OpenFileDialog::setAnswerer(
        [](QFileDialog&) -> std::optional<QString> { return QString("sounds/ding.wav"); });
    ASSERT_TRUE(dialog.Execute());
    // The answer was a relative path, which is made absolute against the current directory.
    EXPECT_EQ(dialog.FileName(), QDir::current().absoluteFilePath("sounds/ding.wav"));

    const QString chosen = dialog.FileName();
    nuv::OpenFileDialog::setAnswerer([](QFileDialog&) { return std::optional<QString>(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), chosen);
}

TEST_F(OpenFileDialog, NextUseStartsFromTheFilterChosenAtTheLastOk)
{
    const FilterCase& programs = filterCases[1];
    prepare(programs.filter, programs.defaultExt);
    nuv::OpenFileDialog::setAnswerer([&](QFileDialog& shown) -> std::optional<QString> {
        shown.selectNameFilter(programs.nameFilters[2]);
        return QString("/usr/bin/run.cmd");
    });
    ASSERT_TRUE(dialog.Execute());
    // FilterIndex counts from one: nameFilters[2], the third entry, gives 3.
    EXPECT_EQ(dialog.FilterIndex(), 3);

    // A filter chosen before Cancel is not remembered.
    QString startedOn;
    nuv::OpenFileDialog::setAnswerer([&](QFileDialog& shown) -> std::optional<QString> {
        startedOn = shown.selectedNameFilter();
        shown.selectNameFilter(programs.nameFilters[0]);
        return std::nullopt;
    });
    // The same filter is set anew, yet the dialog must start on the third entry, since setting a
    // filter does not reset the index.
    prepare(programs.filter, programs.defaultExt);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(startedOn, programs.nameFilters[2]);
    EXPECT_EQ(dialog.FilterIndex(), 3);
}

// The names the dialog's list shows in its folder, once they are the expected ones or two
// seconds have passed: the file model reads the folder in a thread of its own and sorts it
// later.
QStringList listedNames(QFileDialog& shown, const QStringList& expected)
{
    // The view is found by the object name Qt's own dialog gives it. Without one the list is
    // empty, and the caller's comparison fails.
    auto* view = shown.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {};
    QStringList names;
    for (int wait = 0; wait < 200; ++wait) {
        // Each pass reads the list afresh, as it may have been half loaded or unsorted before.
        // After the last pass the names seen then are returned, so the caller's failure shows
        // them.
        names.clear();
        const QModelIndex folder = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(folder); ++row)
            names << view->model()->index(row, 0, folder).data().toString();
        if (names == expected)
            break;
        // The wait runs an event loop because the file model's results arrive as events in this
        // thread; a plain sleep would hold them back.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return names;
}

TEST_F(OpenFileDialog, TheProgramsEntryListsFoldersAndRunnableFilesOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir("tools"));
    for (const char* name : {"mailer", "notes.txt"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only the execute permission sets "mailer" apart from "notes.txt", so the test shows that it
    // decides and not an extension.
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("mailer"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QStringList programs{"Programs (*)", "All files (*)"};

    // Folders first, as the file model sorts them.
    const QStringList everything{"tools", "mailer", "notes.txt"};

    // With 1 the first entry lists only folders and runnable files. With 0 no entry is special,
    // and the same "Programs (*)" lists everything.
    for (const int programsEntry : {1, 0}) {
        SCOPED_TRACE(programsEntry);
        prepare("Programs (*)|*|All files (*)|*", "");
        dialog.setProgramsFilterIndex(programsEntry);
        const QStringList first = programsEntry ? QStringList{"tools", "mailer"} : everything;
        QStringList shownFirst;
        QStringList shownForAll;
        nuv::OpenFileDialog::setAnswerer([&](QFileDialog& shown) -> std::optional<QString> {
            EXPECT_EQ(shown.nameFilters(), programs);
            shown.setDirectory(folder.path());
            shownFirst = listedNames(shown, first);
            // Chosen as a user does, in the list of filters.
            auto* filters = shown.findChild<QComboBox*>("fileTypeCombo");
            EXPECT_NE(filters, nullptr);
            if (filters)
                QTest::keyClick(filters, Qt::Key_Down);
            EXPECT_EQ(shown.selectedNameFilter(), programs[1]);
            shownForAll = listedNames(shown, everything);
            return std::nullopt;
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(shownFirst, first);
        EXPECT_EQ(shownForAll, everything);
    }
}

// The real dialog, answered as a user would by typing a name and pressing Open.
class OpenFileDialogShown : public OpenFileDialog
{
protected:
    // The assertions return from the function on failure, which a constructor does not allow, so
    // the folder is filled here. The file is closed when SetUp ends, before a dialog looks for it.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath("notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        prepare("Wave File (*.wav)|*.wav", "txt");
    }

    static void type(QFileDialog* shown, const QString& name)
    {
        auto* edit = shown->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        // The call is virtual, so QFileDialog's own accept still runs, with its default extension
        // and its check that the file exists.
        static_cast<QDialog*>(shown)->accept(); // QFileDialog hides it as protected
    }

    QTemporaryDir folder;
};

TEST_F(OpenFileDialogShown, NameTypedWithoutExtensionGetsTheDefaultOne)
{
    answerNextModal<QFileDialog>([this](QFileDialog* shown) {
        EXPECT_EQ(shown->windowTitle(), "POP3: Open File");
        // Only "notes.txt" exists, so Execute succeeds only if the extension is added before the
        // check for the file.
        type(shown, folder.filePath("notes"));
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), folder.filePath("notes.txt"));
}

TEST_F(OpenFileDialogShown, AFileThatDoesNotExistIsRefusedWithAWarning)
{
    bool warned = false;
    answerNextModal<QFileDialog>([&](QFileDialog* shown) {
        // Set up before the name is accepted, because the warning opens inside that accept and
        // blocks it until answered.
        answerNextModal<QMessageBox>([&, shown](QMessageBox* warning) {
            warned = true;
            warning->accept();
            // The refused name leaves the file dialog open, so it is cancelled to let Execute
            // return. The call is queued so that it does not run inside the warning's handler.
            QMetaObject::invokeMethod(shown, &QDialog::reject, Qt::QueuedConnection);
        });
        type(shown, folder.filePath("missing"));
    });
    dialog.setFileName("/kept/as/it/was.wav");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(warned);
}

} // namespace
