// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <ostream>

// Helpers shared by the tests, which set up and inspect whole files without going through IniFile,
// locate the writer program and make strings readable in failure messages.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

// The helper program of these tests, nuv_ini_writer, built beside them.
inline QString iniWriterProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/nuv_ini_writer");
}

// An absent or unreadable file gives the same empty result as an empty one.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
