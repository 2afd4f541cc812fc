// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/CanberraPlayer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <canberra.h>

namespace nuv {

namespace {

// The context and the sounds still playing. The worker object lives on the sound thread;
// every libcanberra call is made there. Completions arrive on libcanberra's own thread.
struct SoundThread
{
    QThread thread;
    QObject worker;
    ca_context* context = nullptr;
    QMutex mutex;
    quint32 lastId = 0;
    QHash<quint32, std::function<void()>> playing;
};

SoundThread* soundThread = nullptr;

// Either the completion or a refused start ends a sound, whichever comes first; a failure
// runs its fallback on the application's thread.
void finish(quint32 id, int error)
{
    std::function<void()> onFailure;
    {
        QMutexLocker lock(&soundThread->mutex);
        onFailure = soundThread->playing.take(id);
    }
    const bool failed =
        error != CA_SUCCESS && error != CA_ERROR_CANCELED && error != CA_ERROR_DESTROYED;
    if (onFailure && failed)
        QMetaObject::invokeMethod(QCoreApplication::instance(), onFailure, Qt::QueuedConnection);
}

void finished(ca_context*, uint32_t id, int error, void*)
{
    finish(id, error);
}

ca_context* openContext()
{
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return nullptr;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME,
                            qUtf8Printable(QGuiApplication::applicationDisplayName()), nullptr);
    return context;
}

void playOnSoundThread(const CanberraPlayer::Properties& properties, quint32 id)
{
    if (!soundThread->context)
        soundThread->context = openContext();
    if (!soundThread->context) {
        finish(id, CA_ERROR_NODRIVER);
        return;
    }
    ca_proplist* proplist = nullptr;
    if (ca_proplist_create(&proplist) != CA_SUCCESS) {
        finish(id, CA_ERROR_OOM);
        return;
    }
    for (const auto& [key, value] : properties)
        ca_proplist_sets(proplist, key, value.constData());
    const int result = ca_context_play_full(soundThread->context, id, proplist, finished, nullptr);
    ca_proplist_destroy(proplist);
    if (result != CA_SUCCESS)
        finish(id, result);
}

void stopSoundThread()
{
    QMetaObject::invokeMethod(
        &soundThread->worker,
        [] {
            if (soundThread->context)
                ca_context_destroy(soundThread->context);
            soundThread->context = nullptr;
        },
        Qt::BlockingQueuedConnection);
    soundThread->thread.quit();
    soundThread->thread.wait();
    delete soundThread;
    soundThread = nullptr;
}

void startSoundThread()
{
    soundThread = new SoundThread;
    soundThread->worker.moveToThread(&soundThread->thread);
    soundThread->thread.setObjectName(QStringLiteral("sound"));
    soundThread->thread.start();
    // Ends with the application object, while it can still take the last completions.
    qAddPostRoutine(stopSoundThread);
}

} // namespace

void CanberraPlayer::play(Properties properties, std::function<void()> onFailure)
{
    if (!soundThread)
        startSoundThread();
    quint32 id;
    {
        QMutexLocker lock(&soundThread->mutex);
        id = ++soundThread->lastId;
        soundThread->playing.emplace(id, std::move(onFailure));
    }
    QMetaObject::invokeMethod(
        &soundThread->worker,
        [properties = std::move(properties), id] { playOnSoundThread(properties, id); },
        Qt::QueuedConnection);
}

} // namespace nuv
