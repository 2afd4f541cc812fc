// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/IniFile.h"

#include "platform/core/FrameworkError.h"
#include "platform/ini/AtomicReplace.h"
#include "platform/ini/ProfileText.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nuv {

namespace {

// Values come back through a buffer of 1,024 characters, its last one the terminator.
constexpr qsizetype MaxValueLength = 1023;

QString cutToMaxLength(const QString& value)
{
    if (value.size() <= MaxValueLength)
        return value;
    qsizetype length = MaxValueLength;
    if (value[length - 1].isHighSurrogate())
        --length;
    return value.left(length);
}

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

// A write through a symbolic link changes the file it points to and leaves the link alone.
QString writeTarget(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const std::optional<QByteArray> text = readWholeFile(m_fileName);
    if (!text)
        return defaultValue;
    const std::optional<QString> value = profileValue(*text, section, key);
    return value ? cutToMaxLength(*value) : defaultValue;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (!isWritableProfileName(section, key))
        throw refusal();
    if (m_holding) {
        if (!m_held)
            m_held = contentsToChange();
        m_held->text = withProfileValue(m_held->text, section, key, value);
        return;
    }
    Contents contents = contentsToChange();
    contents.text = withProfileValue(contents.text, section, key, value);
    replace(contents);
}

void IniFile::HoldWrites()
{
    m_holding = true;
}

void IniFile::CommitWrites()
{
    m_holding = false;
    const std::optional<Contents> held = std::exchange(m_held, std::nullopt);
    if (held)
        replace(*held);
}

void IniFile::RemoveLeftovers() const
{
    removeLeftoverReplacements(writeTarget(m_fileName));
}

FrameworkError IniFile::refusal() const
{
    return FrameworkError(QStringLiteral("Unable to write to %1").arg(m_fileName));
}

IniFile::Contents IniFile::contentsToChange() const
{
    Contents contents{writeTarget(m_fileName), {}};
    const QByteArray nativeTarget = QFile::encodeName(contents.target);
    struct stat existing;
    if (::stat(nativeTarget.constData(), &existing) == 0) {
        // A file that could not be written in place is not replaced either, and one whose
        // contents cannot be read is not replaced by a file that has lost them.
        if (!S_ISREG(existing.st_mode) || ::access(nativeTarget.constData(), R_OK | W_OK) != 0)
            throw refusal();
        std::optional<QByteArray> old = readWholeFile(contents.target);
        if (!old)
            throw refusal();
        contents.text = std::move(*old);
    }
    return contents;
}

void IniFile::replace(const Contents& contents) const
{
    // Owner-only every time: the file holds the sealed password, and a file that others can
    // change could send it elsewhere.
    if (!replaceFileContents(contents.target, contents.text, S_IRUSR | S_IWUSR))
        throw refusal();
}

} // namespace nuv
