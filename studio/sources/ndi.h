#pragma once

#include "studio/sources/sourcesound.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

// NDI through the runtime library loaded by name at the first use.
bool ndiAvailable(QString *reason = nullptr);
// Names of the NDI sources seen within timeMs, sorted case-insensitively. Blocking.
QStringList findNdiSources(int timeMs);

class NdiReceiver
{
public:
    // Without a frame for this long the signal counts as gone.
    static constexpr int kSignalTimeoutMs = 2000;

    struct Handlers
    {
        std::function<void(const QImage &)> onPicture;
        // NDI names no speaker for its channels: no lanes.
        SourceSoundHandler onSound;
        std::function<void(bool present)> onState;
    };

    NdiReceiver(const QString &sourceName, Handlers handlers);
    ~NdiReceiver();
    NdiReceiver(const NdiReceiver &) = delete;
    NdiReceiver &operator=(const NdiReceiver &) = delete;

    // Sets the stop flag and joins the thread; no handler runs afterwards.
    void stop();

private:
    void run();

    const QByteArray m_name;
    Handlers m_handlers;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

class NdiSender
{
    Q_DECLARE_TR_FUNCTIONS(NdiSender)
public:
    explicit NdiSender(const QString &name);
    ~NdiSender();
    NdiSender(const NdiSender &) = delete;
    NdiSender &operator=(const NdiSender &) = delete;

    bool isOpen(QString *error = nullptr) const;
    bool send(const QImage &picture, int rate);

private:
    void *m_instance = nullptr;
    QString m_error;
};
