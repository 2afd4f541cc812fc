// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/OpenFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace nuv {

namespace {
OpenFileDialog::Answerer& answerer()
{
    static OpenFileDialog::Answerer value;
    return value;
}

// "Description|pattern|..." as name filters in their order, each "Description (patterns)".
QStringList nameFiltersFromFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the last parentheses of the text; a description that
        // already ends with them is shown as it is, not with the patterns twice.
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        nameFilters << (description.endsWith(suffix)
                            ? description
                            : QStringLiteral("%1 %2").arg(description, suffix).trimmed());
    }
    return nameFilters;
}

// Hides the files the user may not run while the programs entry is the chosen filter;
// folders stay, so that the user can still move through them.
class ProgramsOnly : public QSortFilterProxyModel
{
public:
    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        invalidateFilter();
    }

    // The file model sorts folders first; a sort of the proxy's own would mix them in.
    void sort(int column, Qt::SortOrder order) override
    {
        if (sourceModel())
            sourceModel()->sort(column, order);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!m_active || !files)
            return true;
        const QFileInfo file = files->fileInfo(files->index(row, 0, parent));
        return file.isDir() || file.isExecutable();
    }

private:
    bool m_active = false;
};
} // namespace

void OpenFileDialog::setAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

OpenFileDialog::OpenFileDialog(QWidget* parent) : m_parent(parent) {}

bool OpenFileDialog::Execute()
{
    QFileDialog dialog(m_parent, m_title);
    // Qt's own dialog on every desktop: it honours the default suffix and the
    // existing-file rule the same way everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((m_options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
    const QStringList nameFilters = nameFiltersFromFilter(m_filter);
    const QString programsFilter = nameFilters.value(m_programsFilterIndex - 1);
    ProgramsOnly* programsOnly = nullptr;
    if (!programsFilter.isEmpty()) {
        // Set before the name filters, which the dialog then applies through it; the dialog
        // owns it.
        programsOnly = new ProgramsOnly;
        dialog.setProxyModel(programsOnly);
        QObject::connect(&dialog, &QFileDialog::filterSelected, programsOnly,
                         [programsOnly, programsFilter](const QString& chosen) {
                             programsOnly->setActive(chosen == programsFilter);
                         });
    }
    dialog.setNameFilters(nameFilters);
    if (m_filterIndex >= 1 && m_filterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[m_filterIndex - 1]);
    if (programsOnly)
        programsOnly->setActive(dialog.selectedNameFilter() == programsFilter);
    dialog.setDefaultSuffix(m_defaultExt);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);

    std::optional<QString> chosen;
    if (answerer()) {
        chosen = answerer()(dialog);
    } else if (dialog.exec() == QDialog::Accepted) {
        chosen = dialog.selectedFiles().value(0);
    }
    if (!chosen)
        return false;

    m_fileName = chosen->isEmpty() ? QString() : QFileInfo(*chosen).absoluteFilePath();
    const qsizetype filterPosition = nameFilters.indexOf(dialog.selectedNameFilter());
    if (filterPosition >= 0)
        m_filterIndex = int(filterPosition) + 1;
    return true;
}

} // namespace nuv
