// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ListBox.h"

#include <QAccessible>
#include <QCursor>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStylePainter>

namespace nuv {

namespace {
// The scroll ranges follow added lines at most this often; a person sees no lag.
constexpr int rangeUpdateMs = 40;
} // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    m_rangeUpdate.setSingleShot(true);
    m_rangeUpdate.setInterval(rangeUpdateMs);
    connect(&m_rangeUpdate, &QTimer::timeout, this, &ListBox::updateGeometries);
}

void ListBox::setItemHeight(int pixels)
{
    m_itemHeight = qMax(1, pixels);
    scheduleDelayedItemsLayout();
}

void ListBox::setHorizontalExtent(int pixels)
{
    m_horizontalExtent = qMax(0, pixels);
    scheduleDelayedItemsLayout();
}

int ListBox::lineWidth() const
{
    return qMax(m_horizontalExtent, viewport()->width());
}

QRect ListBox::lineRect(int row) const
{
    return {0, row * m_itemHeight, lineWidth(), m_itemHeight};
}

bool ListBox::isLine(const QModelIndex& index) const
{
    return index.isValid() && index.model() == model() && index.parent() == rootIndex() &&
           index.column() == modelColumn();
}

QModelIndex ListBox::line(int row) const
{
    return model()->index(row, modelColumn(), rootIndex());
}

// The rows an area in contents coordinates touches, counted as QListView counts them: an
// area above the first line starts at it, one just below the last still touches it.
ListBox::Rows ListBox::rowsIn(const QRect& contentsArea) const
{
    const int rows = count();
    if (rows == 0 || contentsArea.right() < 0 || contentsArea.top() > rows * m_itemHeight ||
        contentsArea.bottom() < 0)
        return {};
    const int first =
        contentsArea.top() < 0 ? 0 : qMin(contentsArea.top() / m_itemHeight, rows - 1);
    return {first, qMin(rows - 1, contentsArea.bottom() / m_itemHeight)};
}

QModelIndex ListBox::lastRowIn(const QRect& contentsArea) const
{
    const Rows rows = rowsIn(contentsArea);
    return rows.first <= rows.last ? line(rows.last) : QModelIndex();
}

// Of the rows an area touches, the one nearest to a row.
QModelIndex ListBox::closestRowIn(const QRect& contentsArea, int row) const
{
    const Rows rows = rowsIn(contentsArea);
    return rows.first <= rows.last ? line(qBound(rows.first, row, rows.last)) : QModelIndex();
}

QRect ListBox::visualRect(const QModelIndex& index) const
{
    if (!isLine(index))
        return {};
    return lineRect(index.row()).translated(-horizontalOffset(), -verticalOffset());
}

// The view's own record of the line under the mouse is out of reach; the mouse is where
// that record comes from.
QModelIndex ListBox::lineUnderMouse() const
{
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    return viewport()->rect().contains(point) ? indexAt(point) : QModelIndex();
}

QModelIndex ListBox::indexAt(const QPoint& point) const
{
    const QModelIndex index =
        lastRowIn({point + QPoint(horizontalOffset(), verticalOffset()), QSize(1, 1)});
    return visualRect(index).contains(point) ? index : QModelIndex();
}

int ListBox::horizontalOffset() const
{
    const QScrollBar* bar = horizontalScrollBar();
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

int ListBox::verticalOffset() const
{
    return verticalScrollBar()->value() * m_itemHeight;
}

// Lines need no layout: the scroll ranges and a repaint are all there is to it.
void ListBox::doItemsLayout()
{
    QAbstractItemView::doItemsLayout(); // NOLINT(bugprone-parent-virtual-call)
}

void ListBox::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end); // NOLINT(bugprone-parent-virtual-call)
    if (parent != rootIndex())
        return;
    // Lines from `start` on are new or moved down; those above stay as they are drawn.
    const int top = start * m_itemHeight - verticalOffset();
    if (top < viewport()->height())
        viewport()->update(0, qMax(0, top), viewport()->width(), viewport()->height());
    if (!m_rangeUpdate.isActive())
        m_rangeUpdate.start();
}

void ListBox::updateGeometries()
{
    m_rangeUpdate.stop();
    if (geometry().isEmpty() || count() <= 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        updateHorizontalRange();
        updateVerticalRange();
    }
    QAbstractItemView::updateGeometries(); // NOLINT(bugprone-parent-virtual-call)
}

void ListBox::updateHorizontalRange()
{
    QScrollBar* bar = horizontalScrollBar();
    bar->setSingleStep(m_horizontalExtent);
    bar->setPageStep(viewport()->width());
    // With both bars as needed, a range that exists only because the other bar takes room
    // would bring up one bar and drop the other at every pass: no range then.
    const bool bothAsNeeded = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                              horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    const QSize room = contentsRect().marginsRemoved(viewportMargins()).size();
    const bool verticalWanted = count() * m_itemHeight > room.height();
    const int widthLeft = room.width() - (verticalWanted ? verticalScrollBar()->width() : 0);
    const bool horizontalWanted = m_horizontalExtent > widthLeft;
    bar->setRange(0,
                  bothAsNeeded && !horizontalWanted ? 0 : m_horizontalExtent - viewport()->width());
}

// Whole lines: the range ends where the last line is the last one fully in view.
void ListBox::updateVerticalRange()
{
    const int pageLines = viewport()->height() / m_itemHeight;
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(pageLines);
    bar->setRange(0, count() - pageLines);
}

QSize ListBox::viewportSizeHint() const
{
    if (count() == 0)
        return QAbstractItemView::viewportSizeHint(); // NOLINT(bugprone-parent-virtual-call)
    return {m_horizontalExtent, count() * m_itemHeight};
}

void ListBox::scrollContentsBy(int dx, int dy)
{
    // QListView's own, which has no layout here, only cancels a pending scroll to a line
    // just pressed, as any scroll by the user does.
    QListWidget::scrollContentsBy(0, 0);
    const int rows = count();
    if (rows == 0)
        return;
    const int now = qBound(0, verticalScrollBar()->value(), rows);
    const int before = qBound(0, now + dy, rows);
    viewport()->scroll(isRightToLeft() ? -dx : dx, (before - now) * m_itemHeight);
}

void ListBox::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!isLine(index))
        return;
    const QRect rect = visualRect(index);
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    if (hint == EnsureVisible && rect.top() < area.top())
        hint = PositionAtTop;
    else if (hint == EnsureVisible && rect.bottom() > area.bottom())
        hint = PositionAtBottom;
    // The lines that fit in the view, ending with this one.
    const int fitting = qMin(index.row() + 1, qMax(1, area.height() / m_itemHeight));
    switch (hint) {
    case PositionAtTop:
        verticalScrollBar()->setValue(index.row());
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(index.row() - fitting + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(index.row() - fitting / 2);
        break;
    case EnsureVisible:
        break;
    }
}

void ListBox::scrollToItem(const QListWidgetItem* item, ScrollHint hint)
{
    scrollTo(indexFromItem(item), hint);
}

void ListBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QStylePainter painter(viewport());
    const Rows rows = rowsIn(event->rect().translated(horizontalOffset(), verticalOffset()));
    const QModelIndex current = currentIndex();
    const QModelIndex hover = lineUnderMouse();
    const QItemSelectionModel* selections = selectionModel();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    for (int row = rows.first; row <= rows.last; ++row) {
        const QModelIndex index = line(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool lineEnabled = model()->flags(index) & Qt::ItemIsEnabled;
            option.state.setFlag(QStyle::State_Enabled, lineEnabled);
            option.palette.setCurrentColorGroup(lineEnabled ? QPalette::Normal
                                                            : QPalette::Disabled);
        }
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        if (alternatingRowColors()) {
            option.features.setFlag(QStyleOptionViewItem::Alternate, row % 2 != 0);
            QStyleOptionViewItem rowOption = option;
            rowOption.state &= ~QStyle::State_Selected;
            painter.drawPrimitive(QStyle::PE_PanelItemViewRow, rowOption);
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

QModelIndex ListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int rows = count();
    auto available = [this](int row) {
        return bool(model()->flags(line(row)) & Qt::ItemIsEnabled);
    };
    auto forward = [&](int row) {
        while (row < rows && !available(row))
            ++row;
        return row < rows ? line(row) : QModelIndex();
    };
    auto backward = [&](int row) {
        while (row >= 0 && !available(row))
            --row;
        return row >= 0 ? line(row) : QModelIndex();
    };

    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return forward(0);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: {
        const QModelIndex above = backward(current.row() - 1);
        return above.isValid() ? above : current;
    }
    case MoveDown:
    case MoveNext: {
        const QModelIndex below = forward(current.row() + 1);
        return below.isValid() ? below : current;
    }
    case MoveLeft:
    case MoveRight: // every line spans the whole width: nothing beside it
        return current;
    case MovePageUp:
        if (m_itemHeight >= viewport()->height())
            return moveCursor(MoveUp, modifiers);
        return pageUp(current);
    case MovePageDown:
        if (m_itemHeight >= viewport()->height())
            return moveCursor(MoveDown, modifiers);
        return pageDown(current);
    case MoveHome:
        return line(0);
    case MoveEnd:
        return line(rows - 1);
    }
    return current;
}

// A view's height up, then back down to the first line that is a whole view above.
QModelIndex ListBox::pageUp(const QModelIndex& current)
{
    const int height = viewport()->height();
    const QRect start = lineRect(current.row());
    QRect probe = start;
    probe.moveTop(probe.top() - height + 1);
    if (probe.top() < probe.height()) {
        probe.setTop(0);
        probe.setBottom(1);
    }
    QModelIndex found;
    while (!found.isValid() || lineRect(found.row()).top() <= start.bottom() - height ||
           probe.top() <= 0) {
        probe.translate(0, 1);
        if (probe.bottom() <= 0)
            return current;
        found = closestRowIn(probe, current.row());
    }
    return found;
}

// A view's height down, then back up to the last line still within a view of this one.
QModelIndex ListBox::pageDown(const QModelIndex& current)
{
    const int height = viewport()->height();
    const int contentsHeight = count() * m_itemHeight;
    const QRect start = lineRect(current.row());
    QRect probe = start;
    probe.moveTop(probe.top() + height - 1);
    if (probe.bottom() > contentsHeight - probe.height()) {
        probe.setTop(contentsHeight - 1);
        probe.setBottom(contentsHeight);
    }
    QModelIndex found;
    while (!found.isValid() || lineRect(found.row()).bottom() >= height + start.top() ||
           probe.bottom() > contentsHeight) {
        probe.translate(0, -1);
        if (probe.top() >= contentsHeight)
            return current;
        found = closestRowIn(probe, current.row());
    }
    return found;
}

void ListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    const QPoint offset(horizontalOffset(), verticalOffset());
    auto enabled = [this](const QModelIndex& index) {
        return index.isValid() && (model()->flags(index) & Qt::ItemIsEnabled);
    };
    QItemSelection selection;
    if (rect.width() == 1 && rect.height() == 1) {
        const QModelIndex pressed = lastRowIn(rect.translated(offset));
        if (enabled(pressed))
            selection.select(pressed, pressed);
    } else if (state() == DragSelectingState) {
        const Rows rows = rowsIn(rect.translated(offset));
        if (rows.first <= rows.last)
            selection.select(line(rows.first), line(rows.last));
    } else {
        const QModelIndex from = lastRowIn({rect.topLeft() + offset, QSize(1, 1)});
        const QModelIndex to = lastRowIn({rect.bottomRight() + offset, QSize(1, 1)});
        if (enabled(from) && enabled(to)) {
            // In QListView's two parts: the span from the first end up to the other, then
            // the other end (the first end alone, then the span, when it is the lower one).
            if (from.row() < to.row()) {
                selection.select(from, line(to.row() - 1));
                selection.select(to, to);
            } else {
                selection.select(from, from);
                if (to.row() < from.row())
                    selection.select(to, line(from.row() - 1));
            }
        }
    }
    selectionModel()->select(selection, command);
}

QRegion ListBox::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const QRect rect(visualRect(line(range.top())).topLeft(),
                         visualRect(line(range.bottom())).bottomRight());
        if (area.intersects(rect))
            region += rect;
    }
    return region;
}

// Assistive tools hear of focus and selection by the line's row.
void ListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (QAccessible::isActive()) {
        const struct
        {
            QModelIndex index;
            QAccessible::Event type;
        } changes[] = {{selected.indexes().value(0), QAccessible::SelectionAdd},
                       {deselected.indexes().value(0), QAccessible::SelectionRemove}};
        for (const auto& change : changes) {
            if (!change.index.isValid())
                continue;
            QAccessibleEvent event(this, change.type);
            event.setChild(change.index.row());
            QAccessible::updateAccessibility(&event);
        }
    }
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace nuv
