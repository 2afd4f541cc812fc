// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// The values the crash-safety writer stores: generation after generation, every key gets a
// long value that names its generation and key and whose filler shows any torn write.
namespace generation_values {

inline constexpr int KeyCount = 5;
inline constexpr qsizetype ValueLength = 1000;

inline QString keyName(int key)
{
    return QStringLiteral("Key%1").arg(key);
}

inline QString valueFor(int generation, int key)
{
    const QString head = QStringLiteral("%1:%2:").arg(generation).arg(key);
    const QChar filler(u'a' + (generation + key) % 26);
    return head + QString(ValueLength - head.size(), filler);
}

// The generation a value was written in, or nullopt when it is not one whole such value.
inline std::optional<int> generationOf(const QString& value, int key)
{
    bool ok = false;
    const int generation = value.section(u':', 0, 0).toInt(&ok);
    if (!ok || value != valueFor(generation, key))
        return std::nullopt;
    return generation;
}

} // namespace generation_values
