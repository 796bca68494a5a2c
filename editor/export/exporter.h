#pragma once

#include "editor/export/encodesettings.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace editor {

// How the frames of a finished export were made.
struct ExportCounts
{
    int64_t passedFrames = 0;   // decoded frames encoded without a rendered picture
    int64_t renderedFrames = 0; // frames the renderer drew
    double encoderWaitSeconds = 0; // time the encoder stood waiting for frames
    // Pictures taken from video decoders meanwhile (other readers of the
    // process at the same time count too).
    int64_t decodedFrames = 0;
};

// What an export reads besides the project and its settings.
struct ExportServices
{
    std::shared_ptr<const EditorContext> context;
    QString mediaFolder; // relative media paths are read from here
    bool useProxies = false;
    // False: the finished film never takes the place of a file of its name.
    bool replaceExisting = true;
    // False: every frame is rendered, also those that show one clip untouched.
    bool passThrough = true;
    // Filled in, when given, once every frame is made.
    ExportCounts *counts = nullptr;
};

using ExportProgress = std::function<void(qint64 done, qint64 total)>;

// Why this system cannot encode the settings' picture ("This system has no
// H.266 (VVC) encoder (libvvenc)."); empty when it can or there is none.
QString missingVideoEncoder(const EncodeSettings &settings);

// The whole export on the calling thread: renders, encodes and writes the
// settings' path (under ".part" until complete). message gets the report on
// success and the reason on failure.
bool exportRun(const Project &project, const EncodeSettings &settings, const std::atomic<bool> *cancel,
               const ExportProgress &progress, QString *message, const ExportServices &services = {});

// Runs one export at a time on a worker thread of its own.
class Exporter : public QObject
{
    Q_OBJECT
public:
    explicit Exporter(QObject *parent = nullptr);
    ~Exporter() override;

    void setServices(const ExportServices &services) { m_services = services; }
    void start(const Project &project, const EncodeSettings &settings);
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }
    bool stopRequested() const { return m_cancel; }

signals:
    void progress(qint64 done, qint64 total);
    void finished(bool ok, const QString &message);

private:
    ExportServices m_services;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
};

} // namespace editor
