// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace nuv {

// An up-down: two arrow buttons that step an integer position within Min..Max, attached
// to an edit field on its left. Every step and every setting of the position writes the
// position in decimal into the field; the up and down arrow keys pressed in the field
// step it too. What is typed into the field is never validated or rewritten.
class UpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Position READ Position WRITE setPosition NOTIFY PositionChanged)
    Q_PROPERTY(bool Wrap READ Wrap WRITE setWrap)
    // The object name of a sibling QLineEdit, so that a Designer form can attach it.
    Q_PROPERTY(QString Associate READ AssociateName WRITE setAssociate)

public:
    explicit UpDown(QWidget* parent = nullptr);

    int Min() const { return m_min; }
    void setMin(int min);
    int Max() const { return m_max; }
    void setMax(int max);
    int Position() const { return m_position; }
    void setPosition(int position);
    bool Wrap() const { return m_wrap; }
    void setWrap(bool wrap) { m_wrap = wrap; }

    void Associate(QLineEdit* field);
    QLineEdit* AssociatedField() const { return m_field; }
    QString AssociateName() const;
    void setAssociate(const QString& siblingName);

    // One step up (+1) or down (-1); at a limit without Wrap nothing changes.
    void step(int direction);

Q_SIGNALS:
    void PositionChanged(int position);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void resolvePendingAssociate();
    void writePositionToField();

    QToolButton* m_upButton;
    QToolButton* m_downButton;
    QPointer<QLineEdit> m_field;
    QString m_pendingAssociate;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    bool m_wrap = false;
};

} // namespace nuv
