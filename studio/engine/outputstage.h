#pragma once

#include "common/avholders.h"
#include "studio/engine/outputconfig.h"
#include "studio/model/scene.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>

class CaptureHub;
class Compositor;
struct CompositorTables;
class StreamEncoder;

// The output stage: the main encoder and the outputs the GUI thread sets.
// Program outputs are cut from the tick's compositions of their frame size;
// Preview outputs and outputs with a scene of their own are drawn by jobs
// of its own pool. The list is under its own lock.
class OutputStage
{
    Q_DECLARE_TR_FUNCTIONS(LiveEngine)
public:
    // Composes the tick's programme at a frame size, for the outputs that need another.
    class Composer
    {
    public:
        virtual QImage compose(const QSize &size, bool withOverlays) = 0;

    protected:
        ~Composer() = default;
    };

    OutputStage(CaptureHub *hub, StreamEncoder *mainEncoder);
    ~OutputStage();
    OutputStage(const OutputStage &) = delete;
    OutputStage &operator=(const OutputStage &) = delete;

    void setOutputs(const QList<OutputConfig> &outputs);
    // What every output's own compositor draws from, now and when made later.
    void setCompositorTables(std::shared_ptr<const CompositorTables> tables);
    void setPreviewScene(const Scene &scene);
    void refreshScenes(const QList<Scene> &scenes);

    // Engine thread: hands the tick's programme to the main encoder and the outputs.
    void feed(const QImage &program, qint64 nowMs, qint64 timestampMs, int rate, Composer &composer);
    // Engine thread: the frames of a held tick that were never drawn, count
    // of them from fromMs every periodMs, are dropped by the main encoder and
    // by every output.
    void miss(double fromMs, double periodMs, qint64 count, int rate);
    // Waits for the output jobs, logging when they are late.
    void waitForJobs();

    // The picture a Program output gets from the composition of its frame size.
    static QImage outputPicture(const OutputConfig &config, const QImage &frame, Compositor &ownGraphics,
                                qint64 nowMs);

private:
    struct Entry
    {
        OutputConfig config;
        std::shared_ptr<Compositor> compositor;
        std::shared_ptr<std::atomic<bool>> busy;
    };

    void startJob(const Entry &entry, qint64 nowMs, qint64 timestampMs, int rate);
    // A picture that is a source's picture as decoded, untouched: its frame,
    // which the encoders take without converting the picture.
    av::SharedFrame decodedFrame(const QImage &picture) const;

    CaptureHub *m_hub = nullptr;
    StreamEncoder *m_mainEncoder = nullptr;
    std::mutex m_mutex;
    QList<Entry> m_outputs;
    std::shared_ptr<const CompositorTables> m_tables;
    QThreadPool m_pool;
};
