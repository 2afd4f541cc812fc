// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/UpDown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace nuv {

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), m_upButton(new QToolButton(this)), m_downButton(new QToolButton(this))
{
    // Stepping must leave the keyboard focus in the attached field.
    setFocusPolicy(Qt::NoFocus);
    const struct
    {
        QToolButton* button;
        Qt::ArrowType arrow;
        int direction;
    } arrows[] = {{m_upButton, Qt::UpArrow, +1}, {m_downButton, Qt::DownArrow, -1}};
    for (const auto& arrow : arrows) {
        arrow.button->setArrowType(arrow.arrow);
        arrow.button->setFocusPolicy(Qt::NoFocus);
        arrow.button->setAutoRepeat(true);
        const int direction = arrow.direction;
        connect(arrow.button, &QToolButton::clicked, this, [this, direction] { step(direction); });
    }
}

void UpDown::setMin(int min)
{
    m_min = min;
    if (m_position < m_min)
        setPosition(m_min);
}

void UpDown::setMax(int max)
{
    m_max = max;
    if (m_position > m_max)
        setPosition(m_max);
}

void UpDown::setPosition(int position)
{
    const int bounded = qBound(m_min, position, qMax(m_min, m_max));
    const bool changed = bounded != m_position;
    m_position = bounded;
    writePositionToField();
    if (changed)
        Q_EMIT PositionChanged(m_position);
}

void UpDown::step(int direction)
{
    int next = m_position + direction;
    if (next > m_max || next < m_min) {
        if (!m_wrap)
            return;
        next = next > m_max ? m_min : m_max;
    }
    setPosition(next);
}

void UpDown::Associate(QLineEdit* field)
{
    if (m_field)
        m_field->removeEventFilter(this);
    m_pendingAssociate.clear();
    m_field = field;
    if (m_field) {
        m_field->installEventFilter(this);
        writePositionToField();
    }
}

QString UpDown::AssociateName() const
{
    return m_field ? m_field->objectName() : m_pendingAssociate;
}

void UpDown::setAssociate(const QString& siblingName)
{
    m_pendingAssociate = siblingName;
    resolvePendingAssociate();
}

// A form may create the field after the up-down; then the name is resolved when the
// up-down is polished, which happens before it is first shown.
void UpDown::resolvePendingAssociate()
{
    if (m_pendingAssociate.isEmpty() || !parentWidget())
        return;
    if (auto* field =
            parentWidget()->findChild<QLineEdit*>(m_pendingAssociate, Qt::FindDirectChildrenOnly))
        Associate(field);
}

void UpDown::writePositionToField()
{
    if (m_field)
        m_field->setText(QString::number(m_position));
}

bool UpDown::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        resolvePendingAssociate();
    return QWidget::event(event);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the field is being destroyed it still sends events here, and
    // reading the guarded pointer then would cast a half-destroyed object to a line edit.
    if (event->type() == QEvent::KeyPress && watched == m_field) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent* event)
{
    const int upperHeight = height() / 2;
    m_upButton->setGeometry(0, 0, width(), upperHeight);
    m_downButton->setGeometry(0, upperHeight, width(), height() - upperHeight);
    QWidget::resizeEvent(event);
}

} // namespace nuv
