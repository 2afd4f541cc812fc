// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/DocOutputEvent.h"

#include <QHash>
#include <memory>

namespace nuv::pop3 {

// The header fields of messages fetched before in this run, kept in memory only. A POP3
// message never changes and its unique id names it for good, so a message listed again with
// the same id and size is the same message. The entries belong to one server and one user;
// naming another clears them, and each listing keeps only the entries it still names.
class HeaderCache
{
public:
    struct Entry
    {
        std::shared_ptr<const HeaderCollection> headers;
        qint64 bytes = 0; // of the header block as the server sent it
        QString cut;      // why the block was cut; empty when it was read whole
    };

    void useFor(const QString& server, const QString& user);
    const Entry* find(const QByteArray& uniqueId, qint64 size) const;
    void keep(const QByteArray& uniqueId, qint64 size, Entry entry);
    // ids and sizes of the same listing, message n at n - 1; makes room for all of them.
    void keepOnlyListed(const QList<QByteArray>& ids, const QList<qint64>& sizes);
    qsizetype size() const { return m_entries.size(); }

private:
    // By unique id, which names one message of the mailbox; the size must match too.
    struct Kept
    {
        Entry entry;
        qint64 size = 0;
        quint64 listing = 0; // the last listing that named it
    };

    QString m_server;
    QString m_user;
    QHash<QByteArray, Kept> m_entries;
    quint64 m_listing = 0;
};

} // namespace nuv::pop3
