// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace nuv {

// An open-file dialog kept as a long-lived object: the caller sets Title once, then
// Filter, DefaultExt, FileName, Options and ProgramsFilterIndex before each Execute. The filter
// entry chosen at the last OK (FilterIndex, 1-based) is where the next use starts.
class OpenFileDialog
{
public:
    // Option bits; the others are off: one file at a time, no prompt to create one.
    enum Option
    {
        ofHideReadOnly = 4,    // no read-only choice (the dialog never offers one)
        ofPathMustExist = 256, // a typed path must lead through existing folders
        ofFileMustExist = 512, // only an existing file can be chosen
    };

    explicit OpenFileDialog(QWidget* parent = nullptr);

    QString Title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // "Description|pattern|Description|pattern"; a pattern may list several, split by ';'.
    QString Filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    QString DefaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString& extension) { m_defaultExt = extension; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    int Options() const { return m_options; }
    void setOptions(int options) { m_options = options; }
    int FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index) { m_filterIndex = index; }
    // The filter entry (1-based) that lists only folders and the files the user may run,
    // whatever its pattern says, since programs here have no extension of their own; 0 for
    // none.
    int ProgramsFilterIndex() const { return m_programsFilterIndex; }
    void setProgramsFilterIndex(int index) { m_programsFilterIndex = index; }

    // Shows the dialog modally (a nested event loop). True on OK, with FileName the full
    // path of the chosen file; on Cancel nothing changes.
    bool Execute();

    // Test seam: while set, Execute hands the prepared dialog to the answerer instead of
    // showing it. The answerer returns the chosen path, or nothing for Cancel; a filter
    // it selects in the dialog counts as the user's choice.
    using Answerer = std::function<std::optional<QString>(QFileDialog& dialog)>;
    static void setAnswerer(Answerer answerer);

private:
    QWidget* m_parent;
    QString m_title;
    QString m_filter;
    QString m_defaultExt;
    QString m_fileName;
    int m_options = 0;
    int m_filterIndex = 1;
    int m_programsFilterIndex = 0;
};

} // namespace nuv
