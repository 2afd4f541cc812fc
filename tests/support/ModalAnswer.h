// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the next modal window of type Box once it is open: polls from the event loop,
// which keeps running inside the nested loop of the box.
template <typename Box> void answerNextModal(std::function<void(Box*)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(box);
        }
    });
    poll->start();
}

// While it lives, closes every message box but the kept one as soon as it is open, noting
// "title|text" of each: a box that should not have opened fails the test instead of
// waiting for an answer.
class MessageBoxCloser
{
public:
    MessageBoxCloser(const QWidget* kept, QStringList& opened)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [kept, &opened] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box != kept && box->isVisible()) {
                opened << box->windowTitle() + u'|' + box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
};
