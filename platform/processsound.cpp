/*
 * Records what this process tree plays and hands it on as mixed stereo blocks. start() connects a
 * context and waits for onState(), which subscribes to playback events and scans the existing
 * streams. onSinkInput() picks the streams to record, onSink() opens a recording stream for each,
 * and onRead() passes its samples to take(), which queues and mixes them. The callbacks run on the
 * loop's thread with the loop's lock held, so stop() and recordedStreams() take that lock before
 * touching the stream table.
 */
#include "platform/processsound.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <pulse/pulseaudio.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t kRate = 48000;
// 48000 / 50 = 960 frames, times 2 channels of 4 bytes = 7680 bytes, the same length as one mix
// block.
constexpr uint32_t kFragmentBytes = kRate / 50 * 2 * sizeof(float); // 20 ms
// Bounds the walk in isOwnProcess(): the stream's own process and at most 15 parents above it are
// compared.
constexpr int kMaxAncestors = 16;
// Several streams play at once (two pages, or a page with two players): they
// are mixed in blocks paced by one of them, the driver.
constexpr int kMixFrames = 960;          // 20 ms
constexpr int kLaneFrames = 9600;        // 200 ms kept per stream at most
constexpr qint64 kDriverSilentMs = 100;  // a driver this quiet hands over

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The parent of a process, from /proc; 0 when unknown.
qint64 parentOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.read(4096);
    // "pid (name) state ppid ...": the name may hold spaces, so start after its ')'.
    const int close = stat.lastIndexOf(')');
    // For "42 (a b) S 7 ...", close + 2 skips ") ", so field 0 is "S" and field 1 is the parent,
    // 7.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// Web pages play from this process or from the helper processes it starts.
bool isOwnProcess(const char *owner)
{
    bool ok = false;
    qint64 pid = QByteArray(owner).toLongLong(&ok);
    const qint64 self = getpid();
    // Text that is no number fails at once through ok. An unknown parent (0) or process 1 ends the
    // walk.
    for (int i = 0; ok && pid > 1 && i < kMaxAncestors; ++i) {
        if (pid == self)
            return true;
        pid = parentOf(pid);
    }
    return false;
}

// The studio's own outputs (buses, headphones, surround) play through Qt
// Multimedia; recording them as page sound would feed the mix back into itself.
bool isStudioOutput(const pa_proplist *props)
{
    const char *app = pa_proplist_gets(props, PA_PROP_APPLICATION_NAME);
    return app && QByteArray(app).startsWith("QtPulseAudio:");
}

} // namespace

struct ProcessSoundCapture::Private
{
    Handler handler;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    // A null value marks a playback stream that is claimed but has no recording stream yet.
    QHash<uint32_t, pa_stream *> streams; // by sink-input index; under the loop's lock
    bool ready = false;
    bool failed = false;

    // What each recorded stream has delivered and not yet been mixed, on the
    // loop's thread.
    struct Lane
    {
        std::vector<float> fifo; // stereo
        qint64 lastMs = 0;
    };
    QHash<pa_stream *, Lane> lanes;
    // The stream whose deliveries set the pace of the mix; null until the next take() elects one.
    pa_stream *driver = nullptr;
    // Reused for every block, so the samples given to the handler hold only until the next block
    // is mixed.
    std::vector<float> mix = std::vector<float>(size_t(kMixFrames) * 2);

    // Must run before the stream is released: lanes and driver are keyed by its address, which a
    // later stream could get again.
    void forget(pa_stream *s)
    {
        lanes.remove(s);
        if (driver == s)
            driver = nullptr;
    }

    // Queues one delivery, then mixes if this stream is the driver. Say the driver holds 960
    // frames and another stream 500: the block sums both over the first 500 frames, carries the
    // driver alone for the other 460, and leaves both queues empty.
    void take(pa_stream *s, const float *data, int frames)
    {
        Lane &lane = lanes[s];
        const qint64 now = monotonicMs();
        lane.lastMs = now;
        if (data)
            lane.fifo.insert(lane.fifo.end(), data, data + size_t(frames) * 2);
        else
            lane.fifo.insert(lane.fifo.end(), size_t(frames) * 2, 0.0f); // a hole in the stream
        const size_t most = size_t(kLaneFrames) * 2;
        if (lane.fifo.size() > most) // fell behind: the oldest go
            lane.fifo.erase(lane.fifo.begin(), lane.fifo.end() - ptrdiff_t(most));
        // The caller takes over when the driver is gone or has delivered nothing for over 100 ms.
        // A driver's own call has just refreshed its time, so it keeps the role.
        auto current = lanes.constFind(driver);
        if (current == lanes.constEnd() || now - current->lastMs > kDriverSilentMs)
            driver = s;
        // The others only queue. If each stream emitted blocks, two streams would produce output
        // at twice real time.
        if (driver != s)
            return;
        const size_t block = size_t(kMixFrames) * 2;
        // Each pass takes a full block off the driver's queue, so the loop ends with less than one
        // block left for the next delivery.
        while (lanes[s].fifo.size() >= block) {
            std::fill(mix.begin(), mix.end(), 0.0f);
            for (auto it = lanes.begin(); it != lanes.end(); ++it) {
                std::vector<float> &f = it->fifo;
                const size_t n = std::min(block, f.size());
                for (size_t i = 0; i < n; ++i)
                    mix[i] += f[i];
                f.erase(f.begin(), f.begin() + ptrdiff_t(n));
            }
            // Runs on the loop's thread under its lock, so the handler must not call stop() or
            // recordedStreams(), which take that lock themselves.
            handler(mix.data(), kMixFrames);
        }
    }

    void scan()
    {
        // The answer arrives later in onSinkInput(). Releasing the operation only gives up this
        // reference and does not cancel the request.
        pa_operation *op = pa_context_get_sink_input_info_list(context, &Private::onSinkInput, this);
        if (op)
            pa_operation_unref(op);
    }

    static void onState(pa_context *c, void *ud)
    {
        auto *d = static_cast<Private *>(ud);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            d->ready = true;
            // Subscribing comes before the scan, so a stream that starts in between is still
            // announced; one seen by both is skipped in onSinkInput().
            pa_context_set_subscribe_callback(c, &Private::onEvent, d);
            if (pa_operation *op = pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr))
                pa_operation_unref(op);
            d->scan();
            pa_threaded_mainloop_signal(d->loop, 0);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            d->failed = true;
            pa_threaded_mainloop_signal(d->loop, 0);
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context *, pa_subscription_event_type_t t, uint32_t index, void *ud)
    {
        auto *d = static_cast<Private *>(ud);
        const auto type = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (type == PA_SUBSCRIPTION_EVENT_NEW) {
            d->scan();
        } else if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
            // take() drops the entry even while it is null, which tells a pending onSink() to open
            // nothing.
            if (pa_stream *s = d->streams.take(index)) {
                d->forget(s);
                // Without this, a late onRead() could bring the forgotten lane back through
                // lanes[s].
                pa_stream_set_read_callback(s, nullptr, nullptr);
                pa_stream_disconnect(s);
                pa_stream_unref(s);
            }
        }
    }

    // Carries the playback stream's index from onSinkInput() to onSink(); freed at the closing
    // call, or at once when no query could be sent.
    struct SinkQuery
    {
        Private *d;
        uint32_t sinkInput;
    };

    static void onSinkInput(pa_context *c, const pa_sink_input_info *info, int eol, void *ud)
    {
        auto *d = static_cast<Private *>(ud);
        if (eol || !info || d->streams.contains(info->index))
            return;
        const char *owner = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        if (!owner || !isOwnProcess(owner) || isStudioOutput(info->proplist))
            return;
        // The null entry is made before the query, so another scan during the wait does not record
        // the same stream twice.
        d->streams.insert(info->index, nullptr); // being set up
        auto *q = new SinkQuery {d, info->index};
        pa_operation *op = pa_context_get_sink_info_by_index(c, info->sink, &Private::onSink, q);
        if (op)
            pa_operation_unref(op);
        else
            delete q;
    }

    static void onSink(pa_context *c, const pa_sink_info *info, int eol, void *ud)
    {
        auto *q = static_cast<SinkQuery *>(ud);
        if (eol) {
            delete q;
            return;
        }
        Private *d = q->d;
        if (!info || !d->streams.contains(q->sinkInput) || d->streams.value(q->sinkInput))
            return;
        const pa_sample_spec spec {PA_SAMPLE_FLOAT32LE, kRate, 2};
        pa_stream *s = pa_stream_new(c, "Page sound", &spec, nullptr);
        if (!s)
            return;
        // Narrows the sink's monitor to this one playback stream, leaving out what other programs
        // play there. It has to be set before the stream connects.
        pa_stream_set_monitor_stream(s, q->sinkInput);
        pa_stream_set_read_callback(s, &Private::onRead, d);
        // The value -1 leaves a field to the server's default; only the fragment size is asked
        // for.
        pa_buffer_attr attr {uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1), kFragmentBytes};
        if (pa_stream_connect_record(s, info->monitor_source_name, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
            pa_stream_unref(s);
            return;
        }
        d->streams.insert(q->sinkInput, s);
    }

    static void onRead(pa_stream *s, size_t, void *ud)
    {
        auto *d = static_cast<Private *>(ud);
        while (pa_stream_readable_size(s) > 0) {
            const void *data = nullptr;
            size_t bytes = 0;
            // Zero bytes means an empty buffer with nothing to drop. Null data with a byte count
            // is a hole, which take() fills with silence to keep time.
            if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
                break;
            const int frames = int(bytes / (2 * sizeof(float)));
            d->take(s, static_cast<const float *>(data), frames);
            // The peeked data is valid only until the drop, so take() has to copy it first.
            pa_stream_drop(s);
        }
    }
};

ProcessSoundCapture::ProcessSoundCapture(Handler handler)
    : d(new Private)
{
    d->handler = std::move(handler);
}

ProcessSoundCapture::~ProcessSoundCapture()
{
    // The callbacks hold a raw pointer to the private data, so the loop must be gone before that
    // is freed.
    stop();
}

// With neither variable set, user id 1000 gives unix:/run/user/1000/pulse/native. start() passes
// no address and leaves the choice to the library.
QString ProcessSoundCapture::serverAddress()
{
    // The sound server library's own order: the variable, else the user's runtime folder.
    if (const QString server = qEnvironmentVariable("PULSE_SERVER"); !server.isEmpty())
        return server;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStringLiteral("unix:/run/user/%1/pulse/native").arg(getuid())
                             : QStringLiteral("unix:%1/pulse/native").arg(runtime);
}

bool ProcessSoundCapture::start(QString *why)
{
    if (d->loop)
        return true;
    d->loop = pa_threaded_mainloop_new();
    d->context = pa_context_new(pa_threaded_mainloop_get_api(d->loop), "JORV Tremola page sound");
    pa_context_set_state_callback(d->context, &Private::onState, d.get());
    d->ready = d->failed = false;
    // Held from before the loop starts, so onState() cannot signal before the wait below begins;
    // the wait releases it while sleeping.
    pa_threaded_mainloop_lock(d->loop);
    bool ok = pa_context_connect(d->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
        && pa_threaded_mainloop_start(d->loop) >= 0;
    while (ok && !d->ready && !d->failed)
        pa_threaded_mainloop_wait(d->loop);
    ok = ok && d->ready;
    // Read before stop() releases the context that holds the error.
    const QString failure = QString::fromUtf8(pa_strerror(pa_context_errno(d->context)));
    pa_threaded_mainloop_unlock(d->loop);
    if (!ok) {
        if (why)
            *why = failure;
        // The lock is already released here, because stop() takes it again.
        stop();
    }
    return ok;
}

void ProcessSoundCapture::stop()
{
    if (!d->loop)
        return;
    pa_threaded_mainloop_lock(d->loop);
    for (pa_stream *s : std::as_const(d->streams)) {
        if (!s)
            continue;
        pa_stream_set_read_callback(s, nullptr, nullptr);
        pa_stream_disconnect(s);
        pa_stream_unref(s);
    }
    d->streams.clear();
    d->lanes.clear();
    d->driver = nullptr;
    pa_context_set_subscribe_callback(d->context, nullptr, nullptr);
    // Cleared before the disconnect, which would otherwise report the end of the connection to
    // onState().
    pa_context_set_state_callback(d->context, nullptr, nullptr);
    pa_context_disconnect(d->context);
    pa_context_unref(d->context);
    d->context = nullptr;
    // Stopping joins the loop's thread, which needs this lock to finish; keeping it here would
    // deadlock.
    pa_threaded_mainloop_unlock(d->loop);
    pa_threaded_mainloop_stop(d->loop);
    pa_threaded_mainloop_free(d->loop);
    d->loop = nullptr;
}

bool ProcessSoundCapture::isRunning() const
{
    // ready stays set after stop(), so the loop has to be checked as well.
    return d->loop && d->ready;
}

int ProcessSoundCapture::recordedStreams() const
{
    if (!d->loop)
        return 0;
    pa_threaded_mainloop_lock(d->loop);
    int n = 0;
    for (pa_stream *s : std::as_const(d->streams))
        n += s ? 1 : 0;
    pa_threaded_mainloop_unlock(d->loop);
    return n;
}

} // namespace platform
