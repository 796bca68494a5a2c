// A drag of the playhead over the whole ruler of a 15-minute project of 300
// clips cut from a long-group 1080p film made by ffmpeg (H.264, then HEVC),
// 40 seeks a second, as a mouse sends them: how many pictures the player
// shows a second while the drag goes on, how far (in frames) each is from the
// playhead it was shown at, what share of them are frames no clip near the
// playhead shows, and how long the exact frame takes once the
// playhead rests. Every frame of the film shows its number in squares, read
// back from the pictures shown.
#include "editor/model/editorcontext.h"
#include "editor/render/framecache.h"
#include "editor/render/mediareader.h"
#include "editor/render/player.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace {

constexpr int kFilmFrames = 2250; // 90 s at 25 fps, nine groups
constexpr int kGroup = 250;       // frames from one key frame to the next
constexpr int kClips = 300;
constexpr int kClipFrames = 75; // 300 x 3 s = 15 minutes
constexpr int kSteps = 400;     // the drag: 10 s at 40 steps a second
constexpr int kStepMs = 25;
constexpr int kNearClips = 3; // a picture counts as one of the clips this near the playhead's
constexpr int kBitRate = 12000000;
const QSize k1080(1920, 1080);
const QSize kMonitor(1280, 720);

struct Film
{
    QString folder = QDir::temp().filePath(QStringLiteral("jorv-bench-scrub-3"));
    editor::Project project[2];
    bool ok = true;

    Film()
    {
        QDir().mkpath(folder);
        for (int codec = 0; codec < 2; ++codec) {
            const QString path = QDir(folder).filePath(codec ? QStringLiteral("hevc.mp4") : QStringLiteral("h264.mp4"));
            if (QFileInfo(path).size() <= 0) {
                const QString part = path + QStringLiteral(".part.mp4");
                ok = ok
                    && testsupport::makeSquaresFilm(part, k1080, kFilmFrames,
                                                    codec ? QStringLiteral("libx265") : QStringLiteral("libx264"),
                                                    kGroup, kBitRate)
                    && QFile::rename(part, path);
            }
            editor::Project &p = project[codec];
            p.size = k1080;
            p.fps = 25;
            editor::Media m;
            m.path = path;
            m.hasVideo = true;
            m.size = k1080;
            m.fps = 25;
            m.durationUs = int64_t(kFilmFrames) * 40000;
            const int32_t media = p.addMedia(m);
            const int32_t track = p.trackIds(0).first();
            for (int i = 0; i < kClips; ++i) {
                editor::Clip c;
                c.id = p.takeId();
                c.media = media;
                c.track = track;
                c.start = int64_t(i) * kClipFrames;
                c.in = (int64_t(i) * 211) % (kFilmFrames - kClipFrames);
                c.length = kClipFrames;
                p.clips.append(c);
            }
            p.sortClips();
        }
    }
};

Film &film()
{
    static Film f;
    return f;
}

// How far the picture of a source frame is from the playhead, as a frame of
// the clip under the playhead or of one of its neighbours (a picture still
// shown from a clip the drag just left).
int64_t distanceOf(const editor::Project &project, int64_t source, int64_t playhead)
{
    const int under = int(std::clamp<int64_t>(playhead / kClipFrames, 0, kClips - 1));
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int i = std::max(0, under - kNearClips); i <= std::min(kClips - 1, under + kNearClips); ++i) {
        const editor::Clip &c = project.clips.at(i);
        best = std::min<int64_t>(best, std::llabs(c.start + source - c.in - playhead));
    }
    return best;
}

// Whether a source frame is one the clip under the playhead, or one of its
// neighbours, shows: a picture of the edit.
bool ofTheEdit(const editor::Project &project, int64_t source, int64_t playhead)
{
    const int under = int(std::clamp<int64_t>(playhead / kClipFrames, 0, kClips - 1));
    for (int i = std::max(0, under - kNearClips); i <= std::min(kClips - 1, under + kNearClips); ++i) {
        const editor::Clip &c = project.clips.at(i);
        if (source >= c.in && source < c.in + c.length)
            return true;
    }
    return false;
}

void BM_ScrubDrag(benchmark::State &state)
{
    if (!film().ok) {
        state.SkipWithError("the films could not be made (ffmpeg)");
        return;
    }
    const editor::Project &project = film().project[state.range(0)];
    const int64_t length = project.endFrame();
    double perSecond = 0, meanDistance = 0, medianDistance = 0, restMs = 0, outsideShare = 0;
    for (auto _ : state) {
        auto context = std::make_shared<editor::EditorContext>();
        editor::PerformanceSettings s;
        s.ramCacheMb = 2048;
        s.diskCache = false;
        context->setPerformance(std::make_shared<editor::FixedPerformance>(s));
        editor::installFrameCaches(*context);
        editor::Player player(kMonitor, context);
        QEventLoop loop;
        bool dragging = false;
        bool resting = false;
        qint64 restAt = 0;
        int64_t target = 0;
        std::vector<int64_t> distances;
        int outside = 0;
        QElapsedTimer clock;
        QObject::connect(&player, &editor::Player::frameShown, &loop, [&](qint64, const QImage &image) {
            const int number = testsupport::squaresNumberOf(image);
            if (number < 0)
                return;
            const int64_t d = distanceOf(project, number, player.position());
            if (dragging) {
                distances.push_back(d);
                outside += ofTheEdit(project, number, player.position()) ? 0 : 1;
            }
            if (!dragging && !resting)
                loop.quit(); // the first picture, before the drag
            if (resting && player.position() == target && d == 0) {
                restMs = double(clock.nsecsElapsed()) / 1e6 - double(restAt);
                loop.quit();
            }
        });
        player.setProject(project);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        int step = 0;
        QTimer steps;
        steps.setTimerType(Qt::PreciseTimer);
        QObject::connect(&steps, &QTimer::timeout, &loop, [&] {
            ++step;
            target = std::min<int64_t>(length - 1, length * step / kSteps);
            player.seek(target);
            if (step >= kSteps) {
                steps.stop();
                dragging = false;
                resting = true;
                restAt = clock.elapsed();
            }
        });
        dragging = true;
        clock.start();
        steps.start(kStepMs);
        QTimer::singleShot(kSteps * kStepMs + 30000, &loop, &QEventLoop::quit);
        loop.exec();
        const double dragSeconds = double(kSteps * kStepMs) / 1000.0;
        perSecond = double(distances.size()) / dragSeconds;
        meanDistance = distances.empty()
            ? -1
            : double(std::accumulate(distances.begin(), distances.end(), int64_t(0))) / double(distances.size());
        outsideShare = distances.empty() ? -1 : double(outside) / double(distances.size());
        std::sort(distances.begin(), distances.end());
        medianDistance = distances.empty() ? -1 : double(distances[distances.size() / 2]);
        if (!resting || restMs <= 0)
            restMs = -1;
    }
    state.counters["pictures_per_s"] = perSecond;
    state.counters["mean_distance_frames"] = meanDistance;
    state.counters["median_distance_frames"] = medianDistance;
    state.counters["exact_at_rest_ms"] = restMs;
    state.counters["outside_clip_share"] = outsideShare;
    state.SetLabel(QStringLiteral("%1 1080p, group of %2, 300 clips; goal >= 10 pictures a second")
                       .arg(state.range(0) == 0 ? "H.264" : "HEVC")
                       .arg(kGroup)
                       .toStdString());
}

// What one quick picture of a clip not drawn before costs: its file opened,
// then the key frame nearest a time decoded.
void BM_KeyPictureOfANewClip(benchmark::State &state)
{
    if (!film().ok) {
        state.SkipWithError("the films could not be made (ffmpeg)");
        return;
    }
    const editor::Project &project = film().project[state.range(0)];
    double openMs = 0, keyMs = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        editor::MediaReader reader;
        reader.setKeyPicturesOnly(true);
        reader.open(project.media.first().path, false);
        openMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        benchmark::DoNotOptimize(reader.keyPicture(int64_t(n * 37 % kFilmFrames) * 40000, kMonitor).constBits());
        keyMs += double(t.nsecsElapsed()) / 1e6;
        ++n;
    }
    state.counters["open_ms"] = openMs / n;
    state.counters["key_picture_ms"] = keyMs / n;
}

} // namespace

BENCHMARK(BM_KeyPictureOfANewClip)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrubDrag)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
