// A monitor follows a playhead dragged with the mouse, in the editor window
// under a real window manager: over long-group films whose frames show
// their numbers, dragging the timeline's ruler or a monitor's own scrub bar
// changes the monitor's picture while the drag goes on, and once the mouse
// is let go the monitor shows the frame at the playhead.
#include "tests/editor/ui/windowfixture.h"

#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/scrubbar.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/timelinegeometry.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/windowmanager.h"

#include <QApplication>
#include <QDockWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <future>

using namespace editor;
using namespace testsupport;

namespace {

constexpr int kFrames = 1500; // 60 s, six groups of 250
constexpr int kGroup = 250;
const QSize kFilmSize(640, 360);
constexpr int kSteps = 40;
constexpr int kStepMs = 25; // a mouse moved steadily: 40 moves a second
constexpr int kRestWaitMs = 30000;

// The frame number the program monitor shows, read from its own pixels.
int shownNumber(MonitorPanel *monitor)
{
    VideoView *view = monitor->view();
    const QImage seen = view->grab().toImage();
    const qreal ratio = seen.width() / qreal(std::max(1, view->width()));
    const QRectF r = view->pictureRect();
    return squaresNumberOf(seen, QRectF(r.topLeft() * ratio, r.size() * ratio));
}

} // namespace

class TstMonitorScrub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsTheDrag_data();
    void followsTheDrag();
    void dragShowsFramesOfTheEdit_data();
    void dragShowsFramesOfTheEdit();

private:
    QTemporaryDir m_dir;
};

void TstMonitorScrub::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs Xvfb and openbox");
    // Both films at once: the HEVC one is the slow one to make.
    const auto make = [this](const QString &codec) {
        return makeSquaresFilm(m_dir.filePath(codec + QStringLiteral(".mp4")), kFilmSize, kFrames, codec, kGroup);
    };
    std::future<bool> hevc = std::async(std::launch::async, make, QStringLiteral("libx265"));
    QVERIFY(make(QStringLiteral("libx264")));
    QVERIFY(hevc.get());
}

void TstMonitorScrub::followsTheDrag_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("way"); // the timeline's ruler, or a monitor's own scrub bar
    QTest::addColumn<bool>("backwards");
    const QString h264 = QStringLiteral("libx264");
    const QString hevc = QStringLiteral("libx265");
    QTest::newRow("H.264, ruler, to the right") << h264 << QStringLiteral("ruler") << false;
    QTest::newRow("HEVC, ruler, to the left") << hevc << QStringLiteral("ruler") << true;
    QTest::newRow("H.264, program scrub bar, to the left") << h264 << QStringLiteral("program") << true;
    QTest::newRow("HEVC, program scrub bar, to the right") << hevc << QStringLiteral("program") << false;
    QTest::newRow("H.264, source scrub bar, to the right") << h264 << QStringLiteral("source") << false;
    QTest::newRow("HEVC, source scrub bar, to the left") << hevc << QStringLiteral("source") << true;
}

void TstMonitorScrub::followsTheDrag()
{
    QFETCH(QString, codec);
    QFETCH(QString, way);
    QFETCH(bool, backwards);
    const bool onRuler = way == QLatin1String("ruler");
    WindowFixture f;
    f.w().resize(1280, 800);
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    Project p = filmProject(m_dir.filePath(codec + QStringLiteral(".mp4")), kFilmSize, kFrames, false);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    const bool source = way == QLatin1String("source");
    MonitorPanel *monitor = source ? f.w().panels()->sourceMonitor() : f.w().panels()->programMonitor();
    if (source) {
        monitor->showMedia(&p.media.first(), p, 0);
        for (QWidget *w = monitor; w; w = w->parentWidget()) {
            if (QDockWidget *dock = qobject_cast<QDockWidget *>(w)) {
                dock->show();
                dock->raise();
            }
        }
    }
    TimelineWidget *timeline = f.w().panels()->timeline();
    ScrubBar *bar = monitor->findChild<ScrubBar *>();
    QTRY_VERIFY(bar && bar->isVisible() && timeline->isVisible() && monitor->view()->isVisible());
    timeline->zoomToFit();
    QWidget *surface = onRuler ? static_cast<QWidget *>(timeline) : bar;
    const int y = onRuler ? timeline::kRulerHeight / 2 : bar->height() / 2;
    const int left = onRuler ? timeline::kHeaderWidth + 4 : 2;
    int right = surface->width() - 3;
    Player *player = monitor->player();
    // The ruler goes on past the sequence's end: the drag ends on its last frames.
    for (;; right -= 8) {
        QVERIFY(right - left > 2 * kSteps);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(right, y));
        if (player->position() < kFrames - 1)
            break;
    }
    const auto xAt = [&](int step) {
        const int s = backwards ? kSteps - step : step;
        return left + (right - left) * s / kSteps;
    };
    // The picture where the drag begins, shown whole first.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(xAt(0), y));
    QTRY_COMPARE_WITH_TIMEOUT(shownNumber(monitor), int(player->position()), kRestWaitMs);
    const int first = shownNumber(monitor);

    QSet<int> seen;
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(xAt(0), y));
    for (int step = 1; step <= kSteps; ++step) {
        QTest::mouseMove(surface, QPoint(xAt(step), y));
        QTest::qWait(kStepMs);
        const int number = shownNumber(monitor);
        if (number >= 0 && number != first)
            seen.insert(number);
    }
    const qint64 rest = player->position();
    QVERIFY2(backwards ? rest < kFrames / 4 : rest > kFrames * 3 / 4, qPrintable(QString::number(rest)));
    // Pictures of the way the playhead went, before the mouse rests.
    QVERIFY2(seen.size() >= 3, qPrintable(QStringLiteral("%1 pictures changed during the drag").arg(seen.size())));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(xAt(kSteps), y));
    QCOMPARE(player->position(), rest);
    QTRY_COMPARE_WITH_TIMEOUT(shownNumber(monitor), int(rest), kRestWaitMs);
}

void TstMonitorScrub::dragShowsFramesOfTheEdit_data()
{
    QTest::addColumn<QString>("codec");
    QTest::newRow("H.264") << QStringLiteral("libx264");
    QTest::newRow("HEVC") << QStringLiteral("libx265");
}

// Clips cut between the film's key frames (every 250th): most hold none,
// one holds one. Every picture the monitor shows while the playhead is
// dragged over them is a frame one of the clips shows.
void TstMonitorScrub::dragShowsFramesOfTheEdit()
{
    QFETCH(QString, codec);
    struct Cut
    {
        int in;
        int length;
    };
    const QList<Cut> cuts {{30, 150}, {280, 150}, {560, 220}, {1010, 150}, {1300, 150}};
    WindowFixture f;
    f.w().resize(1280, 800);
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    Project p = filmProject(m_dir.filePath(codec + QStringLiteral(".mp4")), kFilmSize, kFrames, false);
    const Clip whole = p.clips.first();
    p.clips.clear();
    int64_t at = 0;
    for (const Cut &cut : cuts) {
        Clip c = whole;
        c.id = p.takeId();
        c.start = at;
        c.in = cut.in;
        c.length = cut.length;
        at += cut.length;
        p.clips.append(c);
    }
    p.sortClips();
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    MonitorPanel *monitor = f.w().panels()->programMonitor();
    TimelineWidget *timeline = f.w().panels()->timeline();
    QTRY_VERIFY(timeline->isVisible() && monitor->view()->isVisible());
    timeline->zoomToFit();
    Player *player = monitor->player();
    const int y = timeline::kRulerHeight / 2;
    const int left = timeline::kHeaderWidth + 4;
    int right = timeline->width() - 3;
    for (;; right -= 8) {
        QVERIFY(right - left > 2 * kSteps);
        QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(right, y));
        if (player->position() < at - 1)
            break;
    }
    const auto xAt = [&](int step) { return left + (right - left) * step / kSteps; };
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(xAt(0), y));
    QTRY_COMPARE_WITH_TIMEOUT(shownNumber(monitor), cuts.first().in + int(player->position()), kRestWaitMs);
    const auto ofTheEdit = [&](int number) {
        return std::any_of(cuts.cbegin(), cuts.cend(),
                           [number](const Cut &c) { return number >= c.in && number < c.in + c.length; });
    };
    QSet<int> seen;
    QList<int> outside;
    QTest::mousePress(timeline, Qt::LeftButton, {}, QPoint(xAt(0), y));
    for (int step = 1; step <= kSteps; ++step) {
        QTest::mouseMove(timeline, QPoint(xAt(step), y));
        QTest::qWait(kStepMs);
        const int number = shownNumber(monitor);
        if (number < 0)
            continue;
        seen.insert(number);
        if (!ofTheEdit(number))
            outside.append(number);
    }
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(xAt(kSteps), y));
    QStringList named;
    for (int n : std::as_const(outside))
        named << QString::number(n);
    QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("frames not in the edit shown: ") + named.join(u' ')));
    QVERIFY2(seen.size() >= 3, qPrintable(QStringLiteral("%1 pictures during the drag").arg(seen.size())));
}

int main(int argc, char **argv)
{
    return runUnderManager(QSize(1280, 800), [&] {
        QApplication app(argc, argv);
        TstMonitorScrub test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_monitorscrub.moc"
