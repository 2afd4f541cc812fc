#pragma once

#include <QString>

namespace nuv {

// Profile-string access to one settings file, key by key. Nothing is cached: every
// ReadString reads the file once and every WriteString replaces it once, atomically, so the
// keys written before a refused write stay written. The text rules are in ProfileText.h.
class IniFile
{
public:
    explicit IniFile(const QString& fileName);

    const QString& FileName() const { return m_fileName; }

    // The value, cut to its first 1,023 characters; defaultValue when the file, the section
    // or the key is absent or the file cannot be read. A key present but empty reads as "".
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // Creates the file (owner-only) and the section as needed; an existing file keeps its
    // mode. Raises FrameworkError "Unable to write to <file name>" when the write is refused.
    void WriteString(const QString& section, const QString& key, const QString& value);

private:
    QString m_fileName;
};

} // namespace nuv
