// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

namespace nuv {

// An error raised by the platform layer (a refused write, a conversion that fails, an
// operation a component refuses). Nothing in the system catches it; the guard around
// each event handler shows it in the default error report.
class FrameworkError : public std::runtime_error
{
public:
    explicit FrameworkError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace nuv
