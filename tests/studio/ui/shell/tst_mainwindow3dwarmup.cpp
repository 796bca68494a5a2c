// The main window draws each 3D studio of its scenes once on the graphics
// card before air, on llvmpipe under a private X server.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/graphics/studio3d/gpu.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/studio/graphics/studio3d/gltffixture.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/xvfbserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTest>
#include <QThreadPool>

#include <utility>

namespace {

// Log sink that keeps only entries starting with "3D studios" and flattens each to one string, so
// a test can compare the whole list in one step and unrelated log traffic cannot break it.
class LogLines : public LogSink
{
public:
    LogLines()
    {
        installLogSink(this);
        lines.clear(); // entries logged while no sink was installed are handed over at once
    }
    // Takes the sink out again, so no later entry is sent to a destroyed object.
    ~LogLines() override { installLogSink(nullptr); }
    void addEvent(const QDateTime &, LogLevel level, const QString &area, const QString &text) override
    {
        if (!text.startsWith(QLatin1String("3D studios")))
            return;
        QMutexLocker lock(&mutex);
        // Level 0 in area "studio" becomes "0 studio: " followed by the text. The last two strings
        // go in with one arg() call, so a percent sign in the area is not taken for a placeholder.
        lines.append(QStringLiteral("%1 %2: %3").arg(logLevelNumber(level)).arg(area, text));
    }
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(lines, {});
    }
    QMutex mutex;
    QStringList lines;
};

// Hidden, so only the warm-up draws the model: the engine skips it.
Source studioLayer(const QString &path)
{
    Source s;
    s.kind = int(SourceKind::Studio3D);
    s.name = QStringLiteral("3D studio");
    s.path = path;
    s.rect = QRectF(0, 0, 1, 1);
    s.visible = false;
    return s;
}

// Fresh data folder and database for one test. The folder is declared before the database, so it
// is destroyed after it.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    Studio()
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        // The tests count pictures of 640x360, which is this height at 16:9.
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    // Writes the same cube under each name, so two models differ only by their path.
    QString model(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(GltfFixture::cube().glb());
        return path;
    }
};

// Pictures the card drew at the size, from the timing log.
int drawnAt(const QString &log, const QString &size)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromLatin1(file.readAll()).count(QLatin1Char(' ') + size + QLatin1Char(' ')));
}

} // namespace

class TestMainWindow3DWarmUp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void drawsEachModelOnceAtBroadcastSize();
    void waitsWhileBusy();
    void reloadArmsItAfterADelay();
    void modelThatDoesNotLoadIsSkipped();

private:
    QTemporaryDir m_logDir;
    QString m_log;
};

void TestMainWindow3DWarmUp::initTestCase()
{
    m_log = m_logDir.filePath(QStringLiteral("timing.txt"));
    // Set before the graphics card is started, so the path is already in place whenever the timing
    // log is first needed.
    qputenv("JORV_3D_TIMING", QFile::encodeName(m_log));
    Studio3D::startGpu();
    QString why;
    QVERIFY2(Studio3D::gpuReady(&why), qPrintable(why));
}

void TestMainWindow3DWarmUp::cleanupTestCase()
{
    // Pool jobs may still be drawing, so they must end before the card is shut down.
    QThreadPool::globalInstance()->waitForDone();
    Studio3D::shutdownGpu();
}

// Model A is in two scenes and B in one, so three studio layers must give two warm-ups; the solid
// layers add none.
void TestMainWindow3DWarmUp::drawsEachModelOnceAtBroadcastSize()
{
    Studio st;
    const QString a = st.model(QStringLiteral("A.glb"));
    const QString b = st.model(QStringLiteral("B.glb"));
    const qint64 first = st.db.addScene(QStringLiteral("News - Wide"));
    st.db.addSource(first, studioLayer(a));
    st.db.addSource(first, testsupport::solidLayer(Qt::red));
    const qint64 second = st.db.addScene(QStringLiteral("News - Close"));
    st.db.addSource(second, studioLayer(a));
    st.db.addSource(st.db.addScene(QStringLiteral("Weather")), studioLayer(b));
    st.db.addSource(st.db.addScene(QStringLiteral("Plain")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&st.db);
    LogLines log; // after the window, whose event log takes the sink when made
    // The timing log is shared by the whole run, so only the difference from this count belongs to
    // the test.
    const int before = drawnAt(m_log, QStringLiteral("640x360"));
    QCOMPARE(w.studio3D()->prepare3DStudios(), 2);
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(drawnAt(m_log, QStringLiteral("640x360")) - before, 2);
    // Retries while events are processed, since the log line may arrive after the drawing has
    // finished.
    QTRY_COMPARE(log.lines, QStringList{QStringLiteral("0 studio: 3D studios made ready before air: 2")});
    log.taken();
    // Warmed once per run, even after the scenes are made again.
    w.sceneState()->reloadScenes();
    QCOMPARE(w.studio3D()->prepare3DStudios(), 0);
    st.db.addSource(st.db.addScene(QStringLiteral("Sport")), studioLayer(st.model(QStringLiteral("C.glb"))));
    w.sceneState()->reloadScenes();
    // Only C is new here, so the total drawn since the start goes from 2 to 3.
    QCOMPARE(w.studio3D()->prepare3DStudios(), 1);
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(drawnAt(m_log, QStringLiteral("640x360")) - before, 3);
    QTRY_COMPARE(log.lines, QStringList{QStringLiteral("0 studio: 3D studios made ready before air: 1")});
}

void TestMainWindow3DWarmUp::waitsWhileBusy()
{
    Studio st;
    st.db.addSource(st.db.addScene(QStringLiteral("Talk")), studioLayer(st.model(QStringLiteral("Busy.glb"))));
    MainWindow w(&st.db);
    LogLines log; // after the window, whose event log takes the sink when made
    w.recordings()->configureTestRecording(st.dir.subdir(QStringLiteral("rec")), QStringLiteral("mkv"), 240, 800);
    w.sceneState()->selectRow(0);
    QVERIFY(w.recordings()->startRecording());
    // The scene has a model not yet warmed, so 0 here means the running recording held it back.
    QCOMPARE(w.studio3D()->prepare3DStudios(), 0);
    w.recordings()->stopRecording();
    QTRY_VERIFY(!w.recordings()->recording());
    // Refused models were not counted as warmed; the reload's timer may have warmed them already.
    w.studio3D()->prepare3DStudios();
    QTRY_COMPARE(log.lines, QStringList{QStringLiteral("0 studio: 3D studios made ready before air: 1")});
}

void TestMainWindow3DWarmUp::reloadArmsItAfterADelay()
{
    Studio st;
    MainWindow w(&st.db);
    LogLines log; // after the window, whose event log takes the sink when made
    // Added after the window was made, so the reload below is what brings the scene in.
    st.db.addSource(st.db.addScene(QStringLiteral("Late")), studioLayer(st.model(QStringLiteral("Late.glb"))));
    QElapsedTimer since;
    since.start();
    w.sceneState()->reloadScenes();
    QTRY_COMPARE_WITH_TIMEOUT(log.lines, QStringList{QStringLiteral("0 studio: 3D studios made ready before air: 1")},
                              5000);
    // Warming straight from the reload would log within moments and fail this lower bound; the
    // wait above sets the upper one at 5 seconds.
    QVERIFY2(since.elapsed() >= 1400, qPrintable(QString::number(since.elapsed())));
}

void TestMainWindow3DWarmUp::modelThatDoesNotLoadIsSkipped()
{
    Studio st;
    const QString good = st.model(QStringLiteral("Good.glb"));
    const QString missing = st.dir.filePath(QStringLiteral("Missing.glb"));
    // No other test here draws at 300x170, so these pictures cannot be mixed up with the 640x360
    // ones.
    const int before = drawnAt(m_log, QStringLiteral("300x170"));
    // The first path was never written to disk. It must neither count nor stop the good model
    // after it, so two entries give 1.
    QCOMPARE(Studio3DArea::warmStudioModels({{missing, QString()}, {good, QStringLiteral("{\"lens\":50}")}},
                                            QSize(300, 170)),
             1);
    QCOMPARE(drawnAt(m_log, QStringLiteral("300x170")) - before, 1);
    // An empty size warms nothing, even for a model that has just loaded.
    QCOMPARE(Studio3DArea::warmStudioModels({{good, QString()}}, QSize()), 0);
}

int main(int argc, char **argv)
{
    // llvmpipe needs an X server; start a private one when none is given.
    testsupport::XvfbServer xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (!xvfb.start()) {
            qWarning("Xvfb could not be started; the warm-up tests are skipped.");
            // Returns success, so a machine without Xvfb does not fail the test run.
            return 0;
        }
        qputenv("DISPLAY", xvfb.display());
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int code = 0;
    {
        // Created only after DISPLAY and the platform are set, because Qt connects to the X server
        // here. The inner block destroys the application before the private server, which is
        // declared outside it.
        QApplication app(argc, argv);
        TestMainWindow3DWarmUp test;
        code = QTest::qExec(&test, argc, argv);
    }
    return code;
}

#include "tst_mainwindow3dwarmup.moc"
