// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>
#include <QTimer>

namespace nuv {

// A list of plain-text lines of one fixed height. Sideways scrolling is set by a
// horizontal extent alone: the scroll range covers exactly that many pixels, however
// long the lines are; with no extent the list does not scroll sideways. Up and down it
// scrolls a line at a time.
//
// The lines, selection, keys and signals are QListWidget's; where each line sits is the
// list's own. QListView lays every line out again whenever one is added, so a long list
// made each new line dearer. Here every line is as high as the item height and as wide as
// the extent or the view, whichever is wider: a line's place is its row times the height,
// and adding one costs the same however many the list holds. The list shows one column top
// to bottom and hides no line: QListView's spacing, grid, wrapping, icon mode and hidden
// rows do not apply to it. So its overrides call QAbstractItemView's own, passing over
// QListView's layout on purpose.
class ListBox : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)

public:
    explicit ListBox(QWidget* parent = nullptr);

    int ItemHeight() const { return m_itemHeight; }
    void setItemHeight(int pixels);

    int HorizontalExtent() const { return m_horizontalExtent; }
    void setHorizontalExtent(int pixels);

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

public Q_SLOTS:
    // QListWidget's own goes to QListView's placement of lines, which is not used here.
    void scrollToItem(const QListWidgetItem* item, ScrollHint hint = EnsureVisible);

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    QSize viewportSizeHint() const override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    // The rows from first to last, none when last < first.
    struct Rows
    {
        int first = 0;
        int last = -1;
    };

    Rows rowsIn(const QRect& contentsArea) const;
    QModelIndex lastRowIn(const QRect& contentsArea) const;
    QModelIndex lineUnderMouse() const;
    QModelIndex closestRowIn(const QRect& contentsArea, int row) const;
    QRect lineRect(int row) const;
    int lineWidth() const;
    bool isLine(const QModelIndex& index) const;
    QModelIndex line(int row) const;
    void updateHorizontalRange();
    void updateVerticalRange();
    QModelIndex pageUp(const QModelIndex& current);
    QModelIndex pageDown(const QModelIndex& current);

    int m_itemHeight = 13;
    int m_horizontalExtent = 0;
    // Lines added in a burst move the scroll ranges once, not once per line.
    QTimer m_rangeUpdate;
};

} // namespace nuv
