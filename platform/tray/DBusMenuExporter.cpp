// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/DBusMenuExporter.h"

#include <QActionEvent>
#include <QActionGroup>
#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QGuiApplication>
#include <QMenu>

namespace nuv {

namespace {

// The com.canonical.dbusmenu interface over the exporter's entries.
class DBusMenuAdaptor : public QDBusAbstractAdaptor, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(DBusMenuExporter* exporter)
        : QDBusAbstractAdaptor(exporter), m_exporter(exporter)
    {
        connect(exporter, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
    }

    uint version() const { return 3; }
    QString textDirection() const
    {
        return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                     : QStringLiteral("ltr");
    }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // Qt D-Bus finds a slot's parameter types by the names written here: a list is written
    // out in full, as the name of an alias is not registered.
public Q_SLOTS:
    // An unknown parentId is answered with an error, and Qt D-Bus then ignores the return value
    // and layout. The revision is read right after the tree is built, in the same call, so the two
    // belong together.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   nuv::DBusMenuLayout& layout)
    {
        if (std::optional<DBusMenuLayout> found =
                m_exporter->layout(parentId, recursionDepth, propertyNames))
            layout = *found;
        else
            noSuchEntry(parentId);
        return m_exporter->revision();
    }

    QList<nuv::DBusMenuItem> GetGroupProperties(const QList<int>& ids,
                                                const QStringList& propertyNames)
    {
        return m_exporter->properties(ids, propertyNames);
    }

    // Asks for one id and one name, so an empty list means an unknown entry, while an entry
    // without the name means that the property does not apply: "label" of a separator gives "no
    // property label".
    QDBusVariant GetProperty(int id, const QString& name)
    {
        const DBusMenuItemList found = m_exporter->properties({id}, {name});
        if (found.isEmpty())
            noSuchEntry(id);
        else if (!found.first().properties.contains(name))
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no property ") + name);
        else
            return QDBusVariant(found.first().properties.value(name));
        return {};
    }

    void Event(int id, const QString& eventId, const QDBusVariant&, uint)
    {
        if (!m_exporter->menuEvent(id, eventId))
            noSuchEntry(id);
    }

    QList<int> EventGroup(const QList<nuv::DBusMenuEvent>& events)
    {
        QList<int> unknown;
        for (const DBusMenuEvent& event : events)
            if (!m_exporter->menuEvent(event.id, event.eventId))
                unknown << event.id;
        return unknown;
    }

    bool AboutToShow(int id)
    {
        const std::optional<bool> changed = m_exporter->aboutToShow(id);
        if (!changed)
            noSuchEntry(id);
        return changed.value_or(false);
    }

    // idErrors is a non-const reference, which Qt D-Bus sends as a second reply value. For ids 4,
    // 5 and 99, where only 4 changes and 99 is unknown, the reply is [4] and [99].
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        QList<int> updatesNeeded;
        for (const int id : ids) {
            const std::optional<bool> changed = m_exporter->aboutToShow(id);
            if (!changed)
                idErrors << id;
            else if (*changed)
                updatesNeeded << id;
        }
        return updatesNeeded;
    }

Q_SIGNALS:
    void LayoutUpdated(uint revision, int parent);

private:
    void noSuchEntry(int id)
    {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu entry %1").arg(id));
    }

    DBusMenuExporter* m_exporter;
};

} // namespace

DBusMenuExporter::DBusMenuExporter(QMenu* menu, QObject* parent) : QObject(parent), m_menu(menu)
{
    registerDBusTrayTypes();
    // Owned by this object as its child; Qt D-Bus looks for adaptors among the children of the
    // registered object.
    new DBusMenuAdaptor(this);
    // Changes come one by one as the owner updates its entries; the host hears of them once.
    m_announce.setSingleShot(true);
    m_announce.setInterval(0);
    connect(&m_announce, &QTimer::timeout, this, [this] { Q_EMIT layoutUpdated(m_revision, 0); });
    if (menu)
        watch(menu);
}

DBusMenuExporter::~DBusMenuExporter()
{
    // m_watched holds only living menus, as watch() arranges for each to be taken out when it is
    // destroyed.
    for (QMenu* menu : std::as_const(m_watched))
        menu->removeEventFilter(this);
}

// Turns Qt's mnemonic mark into the menu protocol's: a single & becomes _, a doubled && becomes a
// plain &, and a literal _ is doubled so that it is not read as a mark. "Save && E&xit_now"
// becomes "Save & E_xit__now". A lone & at the end is dropped.
QString DBusMenuExporter::label(const QString& text)
{
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'&' && i + 1 < text.size() && text.at(i + 1) == u'&') {
            label += u'&';
            ++i;
        } else if (c == u'&') {
            if (i + 1 < text.size())
                label += u'_';
        } else if (c == u'_') {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

std::optional<DBusMenuLayout> DBusMenuExporter::layout(int id, int depth, const QStringList& names)
{
    if (!exists(id))
        return std::nullopt;
    return layoutOf(id, depth, names);
}

DBusMenuItemList DBusMenuExporter::properties(const QList<int>& ids, const QStringList& names)
{
    DBusMenuItemList items;
    for (const int id : ids)
        if (exists(id))
            items << DBusMenuItem{id, propertiesOf(id, names)};
    return items;
}

// The result tells whether the entry exists, not whether anything happened: a click on a disabled
// entry, a separator or a submenu still gives true, and so does an event name not handled here.
bool DBusMenuExporter::menuEvent(int id, const QString& eventId)
{
    if (!exists(id))
        return false;
    QAction* action = actionOf(id);
    // The trigger waits for the event loop, so the D-Bus call returns before the action's slots
    // run, however long they take. With the action as context, the trigger is dropped if the
    // action is destroyed first.
    if (eventId == QLatin1String("clicked") && action && action->isEnabled() &&
        !action->isSeparator() && !action->menu<QMenu*>())
        QTimer::singleShot(0, action, &QAction::trigger);
    else if (eventId == QLatin1String("closed"))
        if (QMenu* menu = menuOf(id))
            Q_EMIT menu->aboutToHide();
    return true;
}

// Lets the owner refill the menu in its aboutToShow slots, then compares revisions. Qt sends
// action events synchronously, so a change that a directly connected slot makes to a watched menu
// has raised m_revision before the signal returns.
std::optional<bool> DBusMenuExporter::aboutToShow(int id)
{
    if (!exists(id))
        return std::nullopt;
    const uint before = m_revision;
    if (QMenu* menu = menuOf(id))
        Q_EMIT menu->aboutToShow();
    return m_revision != before;
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
    case QEvent::ActionChanged:
        entriesChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QMenu* DBusMenuExporter::menuOf(int id) const
{
    if (id == 0)
        return m_menu;
    const QAction* action = actionOf(id);
    return action ? action->menu<QMenu*>() : nullptr;
}

QAction* DBusMenuExporter::actionOf(int id) const
{
    return m_actions.value(id);
}

// An action keeps one id for as long as it lives, since the host refers to entries by the ids of
// earlier layouts.
int DBusMenuExporter::idOf(QAction* action)
{
    if (const auto found = m_ids.constFind(action); found != m_ids.cend())
        return *found;
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // Both maps must forget a destroyed action: otherwise a new one at the same address would take
    // over its id, and actionOf() would return a dangling pointer. Here the pointer serves only as
    // a key.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        m_ids.remove(action);
        m_actions.remove(id);
    });
    return id;
}

// id must be 0, for the menu itself, or that of a living action, as the pointer is not tested. The
// full set is built first and then narrowed to names; an empty list keeps all of it, and names
// that do not apply are left out.
QVariantMap DBusMenuExporter::propertiesOf(int id, const QStringList& names) const
{
    QVariantMap properties;
    const QAction* action = actionOf(id);
    if (id == 0) {
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        properties.insert(QStringLiteral("visible"), action->isVisible());
    } else {
        properties.insert(QStringLiteral("label"), label(action->text()));
        properties.insert(QStringLiteral("enabled"), action->isEnabled());
        properties.insert(QStringLiteral("visible"), action->isVisible());
        if (action->isCheckable()) {
            const QActionGroup* group = action->actionGroup();
            properties.insert(QStringLiteral("toggle-type"), group && group->isExclusive()
                                                                 ? QStringLiteral("radio")
                                                                 : QStringLiteral("checkmark"));
            properties.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
        }
        if (action->menu<QMenu*>())
            properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    if (names.isEmpty())
        return properties;
    QVariantMap asked;
    for (const QString& name : names)
        if (properties.contains(name))
            asked.insert(name, properties.value(name));
    return asked;
}

// Recurses until depth reaches 0: a depth of 1 gives the entries without the contents of their
// submenus, and -1 goes down without limit, as counting down from it never meets 0.
DBusMenuLayout DBusMenuExporter::layoutOf(int id, int depth, const QStringList& names)
{
    DBusMenuLayout layout{id, propertiesOf(id, names), {}};
    QMenu* menu = menuOf(id);
    if (!menu || depth == 0)
        return layout;
    // A submenu is watched once its entries are laid out, so that later changes to them reach
    // entriesChanged().
    watch(menu);
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        layout.children << layoutOf(idOf(action), depth - 1, names);
    return layout;
}

void DBusMenuExporter::watch(QMenu* menu)
{
    if (m_watched.contains(menu))
        return;
    m_watched.insert(menu);
    menu->installEventFilter(this);
    connect(menu, &QObject::destroyed, this, [this, menu] { m_watched.remove(menu); });
}

// The revision rises at once, which aboutToShow() relies on, while the signal waits for the event
// loop. Three entries added in one go take revision 5 to 8 and cause one layoutUpdated, with 8 and
// parent 0 for the whole menu.
void DBusMenuExporter::entriesChanged()
{
    ++m_revision;
    m_announce.start();
}

} // namespace nuv

#include "DBusMenuExporter.moc"
