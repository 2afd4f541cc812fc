#include "platform/widgets/ListBox.h"

#include <QScrollBar>
#include <QStyledItemDelegate>

namespace nuv {

namespace {
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    explicit FixedHeightDelegate(const ListBox* list)
        : QStyledItemDelegate(const_cast<ListBox*>(list)), m_list(list)
    {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_list->ItemHeight()};
    }

private:
    const ListBox* m_list;
};
} // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new FixedHeightDelegate(this));
    setUniformItemSizes(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
}

void ListBox::setItemHeight(int pixels)
{
    m_itemHeight = pixels;
    scheduleDelayedItemsLayout();
}

void ListBox::setHorizontalExtent(int pixels)
{
    m_horizontalExtent = qMax(0, pixels);
    updateGeometries();
}

void ListBox::updateGeometries()
{
    QListWidget::updateGeometries();
    // The view sizes the range to its longest line; the extent replaces that.
    const int visibleWidth = viewport()->width();
    QScrollBar* bar = horizontalScrollBar();
    bar->setPageStep(visibleWidth);
    bar->setRange(0, qMax(0, m_horizontalExtent - visibleWidth));
}

} // namespace nuv
