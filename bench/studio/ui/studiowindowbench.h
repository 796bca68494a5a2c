#pragma once

// What the studio window's benchmarks share: a work folder, waiting for a
// shown window, layers and eight-scene studios made in the database, and
// the GUI thread's own processor time.
#include "studio/model/scene.h"

#include <QRectF>
#include <QString>

class Database;
class MainWindow;
class QTemporaryDir;
class QWidget;

namespace studiobench {

QTemporaryDir &workDir();
// Turns the event loop until the window is exposed (at most 10 s).
void waitExposed(QWidget *w);
Source layer(int kind, const QRectF &rect, const QString &path = QString(), const QString &text = QString());
// A 1080p studio picture for the scenes' background layer, made once.
QString backgroundPicture();
// Scenes of a background picture, a caption and a clock.
void addScenes(Database &db, int count);
// The on-air benchmarks' scene: a busy 1080p30 video file as the camera, a
// logo, the clock and a ticker; false when the video cannot be made.
bool addOnAirScene(Database &db);
// Processor time of the calling thread, in ms.
double threadCpuMs();
// Turns the event loop for 2 s once on air, then drops the timing lines of
// the start-up, which are not what is measured.
void settleOnAir(const QString &timing);
// Turns a blocking event loop, as the program runs it (polling would count as
// work), for JORV_ONAIR_SECONDS or else the given seconds; gives the GUI
// thread's share of one core over that time, in percent.
double runOnAirFor(int seconds);
// Stops the recording and the air and waits (at most 5 s) until the encoders are idle.
void stopOnAir(MainWindow &w);
// The benchmarks' main: offscreen, the engine's timing lines in the work
// folder unless JORV_TICK_TIMING names a file, then every benchmark.
int runWindowBenchmarks(int argc, char **argv);

} // namespace studiobench
