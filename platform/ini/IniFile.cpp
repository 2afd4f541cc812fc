#include "platform/ini/IniFile.h"

#include "platform/core/FrameworkError.h"
#include "platform/ini/AtomicReplace.h"
#include "platform/ini/ProfileText.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
    const FrameworkError refused(QStringLiteral("Unable to write to %1").arg(m_fileName));
    if (!isWritableProfileName(section, key))
        throw refused;

    const QString target = writeTarget(m_fileName);
    const QByteArray nativeTarget = QFile::encodeName(target);
    QByteArray text;
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat existing;
    if (::stat(nativeTarget.constData(), &existing) == 0) {
        // A file that could not be written in place is not replaced either, and one whose
        // contents cannot be read is not replaced by a file that has lost them.
        if (!S_ISREG(existing.st_mode) || ::access(nativeTarget.constData(), R_OK | W_OK) != 0)
            throw refused;
        const std::optional<QByteArray> old = readWholeFile(target);
        if (!old)
            throw refused;
        text = *old;
        mode = existing.st_mode;
    }
    if (!replaceFileContents(target, withProfileValue(text, section, key, value), mode))
        throw refused;
}

} // namespace nuv
