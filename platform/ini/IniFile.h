// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace nuv {

class FrameworkError;

// Profile-string access to one settings file, key by key. Nothing is cached between
// accesses: every ReadString reads the file once, and every WriteString replaces it once,
// atomically, unless writes are held (HoldWrites): then they change a copy of the file, read
// at the first of them, that CommitWrites puts in place with one replacement, so that a run
// of writes reaches the file whole or not at all. The text rules are in ProfileText.h.
class IniFile
{
public:
    // Far beyond any settings file Nuv writes (eleven values of at most 1,023 characters); a
    // longer one is not read.
    static constexpr qint64 LongestFile = qint64{16} * 1024 * 1024;

    explicit IniFile(const QString& fileName);

    const QString& FileName() const { return m_fileName; }

    // The value, cut to its first 1,023 characters; defaultValue when the file, the section
    // or the key is absent or the file cannot be read. A key present but empty reads as "".
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // Why the file, when there is one, cannot be read as settings at all: a sentence that
    // names it, such as "<file name> is a folder, not a regular file."; empty when it can.
    QString WhyUnreadable() const;

    // Creates the file and the section as needed; the file written is readable and
    // writable by its owner only, whatever its mode was. Raises FrameworkError "Unable to
    // write to <file name>" when the write is refused, followed by a line that says why and
    // one that says what to do.
    void WriteString(const QString& section, const QString& key, const QString& value);

    // The writes from here on wait for CommitWrites; those not committed are dropped.
    void HoldWrites();
    // Writes the held writes, if any, in one replacement. Raises FrameworkError "Unable to
    // write to <file name>" when that is refused; the file then stays as it was.
    void CommitWrites();

    // Removes what writers of this file killed halfway left beside it.
    void RemoveLeftovers() const;

private:
    struct Contents
    {
        QString target;
        QByteArray text;
    };
    FrameworkError refusal(const QString& why, const QString& advice) const;
    Contents contentsToChange() const;
    void replace(const Contents& contents) const;

    QString m_fileName;
    bool m_holding = false;
    std::optional<Contents> m_held;
};

} // namespace nuv
