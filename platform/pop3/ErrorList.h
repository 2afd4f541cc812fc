// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Ipopct.h"

namespace nuv::pop3 {

// The Errors collection: the server's text and the lower-level reasons of one error.
class ErrorList final : public ErrorCollection
{
public:
    ErrorList() = default;
    explicit ErrorList(const QStringList& descriptions);
    int Count() const override { return int(m_entries.size()); }
    // Throws nuv::FrameworkError for an index outside 1..Count.
    const ErrorEntry& Item(int i) const override;

private:
    QList<ErrorEntry> m_entries;
};

} // namespace nuv::pop3
