#include "platform/dialogs/OpenFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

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
    dialog.setNameFilters(nameFilters);
    if (m_filterIndex >= 1 && m_filterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[m_filterIndex - 1]);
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
