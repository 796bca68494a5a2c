/*
 * Opens one audio input on a thread of its own and passes its sound to a feed. open() builds a
 * Home, queues the device work on its thread and waits on a semaphore for the outcome, so a device
 * that hangs while starting holds the caller only until the timeout. After a successful open the
 * reader owns the Home, and its destructor stops the device on that same thread before deleting
 * it.
 */
#include "studio/audio/soundinputreader.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

namespace {

constexpr int kRate = 48000;
constexpr int kOpenTimeoutMs = 2000;

} // namespace

// The thread the device opens and runs on. An owner that gives up on an open
// still pending marks it abandoned, and the open then closes the device itself.
struct SoundInputReader::Home
{
    QThread thread;
    QObject *context = nullptr; // lives on thread
    std::unique_ptr<QAudioSource> source; // thread only
    QIODevice *io = nullptr;
    Feed feed;
    QSemaphore done;
    QMutex lock;
    bool abandoned = false; // under lock
    bool opened = false;
    QString message;

    // Does nothing when no source was made or it is already gone. Runs on the home's thread, where
    // the source was created.
    void stop()
    {
        if (source)
            source->stop();
        source.reset();
    }
};

std::shared_ptr<SoundInputReader> SoundInputReader::open(const QString &deviceId, Feed feed, QString *error)
{
    // A plain pointer, since who deletes it depends on the outcome: this function after a failed
    // open, the reader after a good one.
    auto *home = new Home;
    home->feed = std::move(feed);
    home->thread.setObjectName(QStringLiteral("SoundInput"));
    home->context = new QObject;
    home->context->moveToThread(&home->thread);
    // Deferred deletes still run as a thread finishes, so the context goes on its own thread and
    // needs no delete elsewhere.
    QObject::connect(&home->thread, &QThread::finished, home->context, &QObject::deleteLater);
    home->thread.start();
    QMetaObject::invokeMethod(home->context, [home, deviceId] {
        QAudioDevice device;
        const QByteArray want = deviceId.toUtf8();
        for (const QAudioDevice &d : QMediaDevices::audioInputs())
            if (d.id() == want)
                device = d;
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Float);
        if (device.isNull()) {
            home->message = tr("The audio input %1 is not connected.").arg(deviceId);
        } else if (!device.isFormatSupported(format)) {
            home->message = tr("The audio input %1 does not support 48 kHz capture.").arg(device.description());
        } else {
            home->source = std::make_unique<QAudioSource>(device, format);
            // The size is in bytes: 4800 frames of 8 bytes, or 100 ms.
            home->source->setBufferSize(kRate / 10 * 8);
            home->io = home->source->start(); // can wait for good on a suspended input
            if (!home->io || home->source->error() != QAudio::NoError) {
                home->message = tr("The audio input %1 could not be opened.").arg(device.description());
                // Resetting the source here is what makes opened false further down.
                home->stop();
            }
        }
        QMutexLocker homeLock(&home->lock);
        if (home->abandoned) {
            home->stop();
            homeLock.unlock();
            home->thread.quit();
            return; // left behind on purpose: the owner is gone
        }
        home->opened = home->source != nullptr;
        if (home->opened) {
            QIODevice *io = home->io;
            QObject::connect(io, &QIODevice::readyRead, home->context, [home, io] {
                const QByteArray bytes = io->readAll();
                // A frame is two 4-byte floats, so 1000 bytes make 125 frames; an empty read does
                // not reach the feed.
                if (const int frames = int(bytes.size() / 8); frames > 0)
                    home->feed(reinterpret_cast<const float *>(bytes.constData()), frames);
            });
        }
        home->done.release();
    });
    // The semaphore also hands over opened and message: the thread writes them before the release,
    // and this side reads them only after acquiring.
    if (!home->done.tryAcquire(1, kOpenTimeoutMs)) {
        QMutexLocker homeLock(&home->lock);
        home->abandoned = true;
        if (error)
            *error = tr("The audio input %1 could not be opened.").arg(deviceId);
        return nullptr;
    }
    if (!home->opened) {
        if (error)
            *error = home->message;
        home->thread.quit();
        // The queued work may still be releasing its lock on the home, and a QThread must not be
        // destroyed while running, so the wait comes before the delete.
        home->thread.wait();
        delete home;
        return nullptr;
    }
    return std::shared_ptr<SoundInputReader>(new SoundInputReader(home));
}

SoundInputReader::~SoundInputReader()
{
    Home *home = m_home;
    // Blocks until the device has stopped, so the feed does not run after the destructor. The last
    // reference must therefore not be dropped from inside the feed: the thread would wait for
    // itself.
    QMetaObject::invokeMethod(
        home->context,
        [home] {
            // The source owns the io device, so it is disconnected before stop() destroys the
            // source.
            if (home->io)
                home->io->disconnect(home->context);
            home->stop();
        },
        Qt::BlockingQueuedConnection);
    home->thread.quit();
    home->thread.wait();
    delete home;
}
