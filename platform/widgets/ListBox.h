#pragma once

#include <QListWidget>

namespace nuv {

// A list of plain-text lines of one fixed height. Sideways scrolling is set by a
// horizontal extent alone: the scroll range covers exactly that many pixels, however
// long the lines are; with no extent the list does not scroll sideways.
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

private:
    int m_itemHeight = 13;
    int m_horizontalExtent = 0;
};

} // namespace nuv
