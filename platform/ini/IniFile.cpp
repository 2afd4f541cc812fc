// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/IniFile.h"

#include "platform/core/FrameworkError.h"
#include "platform/ini/AtomicReplace.h"
#include "platform/ini/ProfileText.h"
#include "platform/ini/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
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

// Through a link, since the user may keep the settings elsewhere; never waiting on a pipe.
RegularFile readSettingsFile(const QString& path)
{
    return readRegularFile(path, true, IniFile::LongestFile);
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
    const RegularFile file = readSettingsFile(m_fileName);
    if (file.fault != FileFault::None)
        return defaultValue;
    const std::optional<QString> value = profileValue(file.contents, section, key);
    return value ? cutToMaxLength(*value) : defaultValue;
}

QString IniFile::WhyUnreadable() const
{
    const RegularFile file = readSettingsFile(m_fileName);
    if (file.fault == FileFault::None || file.fault == FileFault::Missing)
        return {};
    return m_fileName + u' ' + fileFaultText(file) + u'.';
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (!isWritableProfileName(section, key))
        throw FrameworkError(QStringLiteral("Unable to write to %1").arg(m_fileName));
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

FrameworkError IniFile::refusal(const QString& why, const QString& advice) const
{
    return FrameworkError(
        QStringLiteral("Unable to write to %1\n%2\n%3").arg(m_fileName, why, advice));
}

IniFile::Contents IniFile::contentsToChange() const
{
    Contents contents{writeTarget(m_fileName), {}};
    RegularFile old = readSettingsFile(contents.target);
    // A file that cannot be read is not replaced by one that has lost its contents, and
    // something else in its place (a folder, a pipe) is not replaced at all.
    switch (old.fault) {
    case FileFault::None:
        break;
    case FileFault::Missing:
        return contents;
    case FileFault::NotRegular:
    case FileFault::Link:
        throw refusal(QStringLiteral("It is %1, not a regular file.").arg(fileTypeName(old.type)),
                      QStringLiteral("Remove or rename it, then try again: Nuv writes a new "
                                     "settings file."));
    case FileFault::Unreadable:
        throw refusal(QStringLiteral("It cannot be read: %1.").arg(errorText(old.error)),
                      writeErrorAdvice(old.error));
    case FileFault::TooLarge:
        throw refusal(QStringLiteral("It is too large to be a settings file."),
                      QStringLiteral("Remove or rename it, then try again: Nuv writes a new "
                                     "settings file."));
    }
    if (::access(QFile::encodeName(contents.target).constData(), W_OK) != 0) {
        const int error = errno;
        throw refusal(QStringLiteral("It cannot be written: %1.").arg(errorText(error)),
                      writeErrorAdvice(error));
    }
    contents.text = std::move(old.contents);
    return contents;
}

void IniFile::replace(const Contents& contents) const
{
    // Owner-only every time: the file holds the sealed password, and a file that others can
    // change could send it elsewhere.
    if (!replaceFileContents(contents.target, contents.text, S_IRUSR | S_IWUSR)) {
        const int error = errno;
        throw refusal(errorText(error) + u'.', writeErrorAdvice(error));
    }
}

} // namespace nuv
