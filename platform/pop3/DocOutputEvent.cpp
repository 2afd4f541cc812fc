// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/DocOutputEvent.h"

#include "platform/core/FrameworkError.h"

namespace nuv::pop3 {

// Backs one transfer event: 1-based lookup in a header collection that events can share, and a
// data chunk that is handed over once.
const DocHeader& HeaderCollection::Item(int i) const
{
    if (i < 1 || i > m_headers.size())
        throw FrameworkError(QStringLiteral("Header index %1 is out of range").arg(i));
    return m_headers[i - 1];
}

DocOutputEvent::DocOutputEvent(short state, std::shared_ptr<const HeaderCollection> headers,
                               qint32 bytesTransferred, QByteArray data)
    : m_state(state), m_headers(std::move(headers)), m_bytesTransferred(bytesTransferred),
      m_data(std::move(data))
{
    // Headers() dereferences this pointer, so null is replaced by an empty collection.
    if (!m_headers)
        m_headers = std::make_shared<const HeaderCollection>();
}

QByteArray DocOutputEvent::GetData()
{
    // Leaves m_data empty, so a second call returns an empty array.
    return std::exchange(m_data, QByteArray());
}

} // namespace nuv::pop3
