// The editor's point track on the VFX self-test's shaking film (640 x 360,
// 50 frames, known movement), beside OpenCV's pyramidal Lucas-Kanade on the
// same point and frames in the system's Python. Both read the file and follow
// one 80 x 80 part; each reports its worst distance from the known movement
// and its milliseconds per frame. Run under taskset on the cores to compare
// (the Python child inherits them); the last line gives both and the ratio.
#include "editor/effects/tracker.h"
#include "editor/selftest/vfxtest.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace editor;

namespace {

constexpr int kFrames = 50;
constexpr double kSide = 80;
constexpr int kRuns = 5;
const QPointF kPoint(60, -30);
const QPointF kHalfFrame(320, 180);

struct Figures
{
    double worstPx = -1;
    double msPerFrame = 0;
    double lkMsPerFrame = 0; // OpenCV only: the flow calls alone, without decoding
};

Figures g_editor;
Figures g_opencv;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

bool filmReady()
{
    static const bool made = [] {
        QString why;
        const bool ok = makeShakyFilm(folder().path(), &why);
        if (!ok)
            std::fprintf(stderr, "no film: %s\n", qPrintable(why));
        return ok;
    }();
    return made;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Worst distance of the followed points (frame-centred) from the known movement.
double worstError(const QList<QPointF> &path)
{
    if (path.size() != kFrames)
        return 1e9;
    double worst = 0;
    for (int i = 0; i < kFrames; ++i) {
        const QPointF d = path[i] - shakenPoint(kPoint, i);
        worst = std::max(worst, std::hypot(d.x(), d.y()));
    }
    return worst;
}

void editorFollowPart(benchmark::State &state)
{
    if (!filmReady()) {
        state.SkipWithError("no film");
        return;
    }
    int32_t clipId = 0;
    bool read = false;
    const Project film = shakyFilmProject(folder().path(), &clipId, &read);
    const Clip *clip = film.clip(clipId);
    if (!read || !clip) {
        state.SkipWithError("the film is not read");
        return;
    }
    const TrackSource source = trackSource(film, *clip);
    const QPointF centre = shakenPoint(kPoint, 0);
    const QRectF part(centre.x() - kSide / 2, centre.y() - kSide / 2, kSide, kSide);
    std::vector<double> ms;
    QList<QPointF> path;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QString why;
        const auto tracks = followPart(source, {part}, 0, 1, {}, &why);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        path.clear();
        if (tracks.size() == 1)
            for (auto it = tracks[0].cbegin(); it != tracks[0].cend(); ++it)
                path.append(*it);
    }
    g_editor.msPerFrame = median(ms) / kFrames;
    g_editor.worstPx = worstError(path);
    state.counters["ms_per_frame"] = g_editor.msPerFrame;
    state.counters["worst_px"] = g_editor.worstPx;
}

// Reads the film, follows the point from frame to frame and prints the path
// (picture pixels) with the median whole and flow-only times of the runs.
constexpr char kLucasKanade[] = R"(
import sys, time, json
import cv2
import numpy as np
path, x, y, side, runs = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
criteria = (cv2.TERM_CRITERIA_EPS | cv2.TERM_CRITERIA_COUNT, 30, 0.01)
totals, flows = [], []
for _ in range(runs):
    start = time.perf_counter()
    flow = 0.0
    video = cv2.VideoCapture(path)
    ok, frame = video.read()
    previous = cv2.cvtColor(frame, cv2.COLOR_BGR2GRAY)
    p = np.array([[[x, y]]], np.float32)
    points = [[x, y]]
    while True:
        ok, frame = video.read()
        if not ok:
            break
        grey = cv2.cvtColor(frame, cv2.COLOR_BGR2GRAY)
        t = time.perf_counter()
        p, status, err = cv2.calcOpticalFlowPyrLK(previous, grey, p, None, winSize=(side + 1, side + 1),
                                                  maxLevel=3, criteria=criteria)
        flow += time.perf_counter() - t
        points.append([float(p[0][0][0]), float(p[0][0][1])])
        previous = grey
    totals.append((time.perf_counter() - start) * 1000)
    flows.append(flow * 1000)
print(json.dumps({"points": points, "ms": sorted(totals)[len(totals) // 2], "flow_ms": sorted(flows)[len(flows) // 2]}))
)";

void opencvLucasKanade(benchmark::State &state)
{
    if (!filmReady()) {
        state.SkipWithError("no film");
        return;
    }
    const QPointF centre = shakenPoint(kPoint, 0) + kHalfFrame;
    QJsonObject answer;
    for (auto _ : state) {
        // The system's Python has the distribution's OpenCV; one earlier on PATH may not.
        for (const QString &python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
            QProcess p;
            p.start(python,
                    {QStringLiteral("-c"), QString::fromLatin1(kLucasKanade),
                     folder().filePath(QStringLiteral("shaky.mp4")), QString::number(centre.x(), 'f', 6),
                     QString::number(centre.y(), 'f', 6), QString::number(int(kSide)), QString::number(kRuns)});
            if (p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
                answer = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
                break;
            }
        }
    }
    if (answer.isEmpty()) {
        state.SkipWithError("python3 with OpenCV is not usable");
        return;
    }
    QList<QPointF> path;
    for (const QJsonValue &v : answer.value(QStringLiteral("points")).toArray())
        path.append(QPointF(v.toArray().at(0).toDouble(), v.toArray().at(1).toDouble()) - kHalfFrame);
    g_opencv.worstPx = worstError(path);
    g_opencv.msPerFrame = answer.value(QStringLiteral("ms")).toDouble() / kFrames;
    g_opencv.lkMsPerFrame = answer.value(QStringLiteral("flow_ms")).toDouble() / kFrames;
    state.counters["ms_per_frame"] = g_opencv.msPerFrame;
    state.counters["flow_ms_per_frame"] = g_opencv.lkMsPerFrame;
    state.counters["worst_px"] = g_opencv.worstPx;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("track/editorFollowPart", editorFollowPart)
        ->Iterations(kRuns)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("track/opencvLucasKanade", opencvLucasKanade)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_editor.worstPx >= 0 && g_opencv.worstPx >= 0 && g_opencv.msPerFrame > 0)
        std::printf("point track, 80 x 80 part over %d frames: editor worst %.2f px at %.2f ms/frame; "
                    "OpenCV Lucas-Kanade worst %.2f px at %.2f ms/frame (%.2f ms/frame for the flow alone); "
                    "editor/OpenCV time %.2f\n",
                    kFrames, g_editor.worstPx, g_editor.msPerFrame, g_opencv.worstPx, g_opencv.msPerFrame,
                    g_opencv.lkMsPerFrame, g_editor.msPerFrame / g_opencv.msPerFrame);
    return 0;
}
