// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tray/DBusTrayTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <optional>

class QAction;
class QMenu;

namespace nuv {

// A QMenu as com.canonical.dbusmenu, for a tray host that draws the menu itself. The host
// reads the entries as they are when it asks, and is told when any of them changes; an
// entry it reports clicked runs its action from the event loop, after the host has its
// answer. Register this object on a connection to export it.
class DBusMenuExporter : public QObject
{
    Q_OBJECT

public:
    explicit DBusMenuExporter(QMenu* menu, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    // The calls of the interface, by entry id (0 is the menu itself); names empty means
    // every property. An unknown entry gives nullopt or false, or is left out.
    uint revision() const { return m_revision; }
    std::optional<DBusMenuLayout> layout(int id, int depth, const QStringList& names);
    DBusMenuItemList properties(const QList<int>& ids, const QStringList& names);
    bool menuEvent(int id, const QString& eventId);
    // Whether the entries changed while the menu's owner prepared them for showing.
    std::optional<bool> aboutToShow(int id);

    // The label of an action's text as dbusmenu writes it: "_" before the mnemonic.
    static QString label(const QString& text);

Q_SIGNALS:
    void layoutUpdated(uint revision, int parentId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu whose entries are the children of the entry (0 is the menu itself).
    QMenu* menuOf(int id) const;
    QAction* actionOf(int id) const;
    bool exists(int id) const { return id == 0 || actionOf(id); }
    int idOf(QAction* action);
    QVariantMap propertiesOf(int id, const QStringList& names) const;
    DBusMenuLayout layoutOf(int id, int depth, const QStringList& names);
    void watch(QMenu* menu);
    void entriesChanged();

    QPointer<QMenu> m_menu;
    QHash<QAction*, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    QSet<QMenu*> m_watched;
    int m_nextId = 1;
    uint m_revision = 1;
    QTimer m_announce;
};

} // namespace nuv
