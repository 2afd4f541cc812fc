#include "platform/widgets/ListBox.h"

#include <QStyledItemDelegate>

namespace nuv {

namespace {
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    explicit FixedHeightDelegate(const ListBox* list)
        : QStyledItemDelegate(const_cast<ListBox*>(list)), m_list(list)
    {}

    // Every line is as wide as the extent, so the view's own range is the one the extent
    // asks for. Setting the range over the view's would make the two fight: each layout
    // pass would flip the scroll bar and start the next one.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {m_list->HorizontalExtent(), m_list->ItemHeight()};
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
    scheduleDelayedItemsLayout();
}

} // namespace nuv
