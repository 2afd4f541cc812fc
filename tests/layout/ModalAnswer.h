#pragma once

#include <QApplication>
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
