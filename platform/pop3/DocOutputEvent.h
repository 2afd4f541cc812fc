// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Ipopct.h"

#include <memory>

namespace nuv::pop3 {

// The headers of one message, shared by all DocOutput events of its transfer.
class HeaderCollection final : public DocHeaders
{
public:
    HeaderCollection() = default;
    explicit HeaderCollection(QList<DocHeader> headers) : m_headers(std::move(headers)) {}
    int Count() const override { return int(m_headers.size()); }
    // Throws nuv::FrameworkError for an index outside 1..Count.
    const DocHeader& Item(int i) const override;

private:
    QList<DocHeader> m_headers;
};

// The DocOutput handed to one OnDocOutput event.
class DocOutputEvent final : public DocOutput
{
public:
    DocOutputEvent(short state, std::shared_ptr<const HeaderCollection> headers,
                   qint32 bytesTransferred, QByteArray data);
    short State() const override { return m_state; }
    const DocHeaders& Headers() const override { return *m_headers; }
    qint32 BytesTransferred() const override { return m_bytesTransferred; }
    QByteArray GetData() override;

private:
    short m_state;
    std::shared_ptr<const HeaderCollection> m_headers;
    qint32 m_bytesTransferred;
    QByteArray m_data;
};

} // namespace nuv::pop3
