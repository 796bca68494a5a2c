// The 3D studio drawn on the graphics card (Mesa's llvmpipe under an X
// server): the repository's fixtures against the software picture, sizes,
// caches and uploads of the worker, the air-first order and the timing log.
// Without an X server of its own the test starts Xvfb for itself.
#include "studio/engine/compositor.h"
#include "studio/engine/drawingservices.h"
#include "studio/engine/enginehooks.h"
#include "studio/graphics/studio3d/gpu.h"
#include "studio/graphics/studio3d/gpuworker.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/software.h"
#include "studio/graphics/studio3d/studiolayer.h"
#include "studio/model/scene.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/xvfbserver.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>

using namespace Studio3D;

namespace {

const QSize kFull(1920, 1080);

Setup freeCamera(QVector3D position, QVector3D target)
{
    Setup s;
    s.free = true;
    s.position = position;
    s.target = target;
    s.lens = 35.0;
    return s;
}

RenderRequest request(const std::shared_ptr<const Model> &model, QSize size)
{
    RenderRequest r;
    r.model = model;
    r.size = size;
    r.view = viewAt(*model, freeCamera({0.0f, 1.6f, 10.0f}, {0.0f, 1.6f, 0.0f}), 1.0, 0.5, 0.5,
                    double(size.width()) / double(size.height()), 0, 0);
    r.showDesk = model->deskShown;
    return r;
}

// An OpenGL 3.3 core surface for a worker of the test's own (the worker keeps it).
QOffscreenSurface *coreSurface()
{
    auto *surface = new QOffscreenSurface;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    surface->setFormat(format);
    surface->create();
    return surface;
}

QImage software(const RenderRequest &r)
{
    QImage out;
    std::vector<float> depth;
    renderSoftware(*r.model, r.view.viewProjection.constData(), r.size, {}, out, depth);
    return out;
}

} // namespace

class TestGpuRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(testsupport::write3DFixtures(m_dir.path()));
        m_log = m_dir.filePath(QStringLiteral("timing.txt"));
        qputenv("JORV_3D_TIMING", QFile::encodeName(m_log));
        startGpu();
        QString why;
        QVERIFY2(gpuReady(&why), qPrintable(why));
        m_marker = loadModel(m_dir.filePath(QStringLiteral("marker.glb")), &why);
        QVERIFY2(m_marker, qPrintable(why));
        QVERIFY(!qEnvironmentVariableIsEmpty("LP_NUM_THREADS"));
    }
    void cleanupTestCase()
    {
        shutdownGpu();
        shutdownGpu();
        QVERIFY(renderOnGpu(request(m_marker, kFull)).isNull());
        QString why;
        QVERIFY(!gpuReady(&why));
        QCOMPARE(why, QStringLiteral("The graphics card was not prepared."));
    }

    // The worked example drawn both ways: the marker's pixel, the red floor and the empty studio above.
    void markerMatchesSoftware_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("low");
        QTest::addColumn<QColor>("high");
        QTest::newRow("marker") << QPoint(1440, 540) << QColor(0, 200, 0) << QColor(40, 255, 40);
        QTest::newRow("floor") << QPoint(960, 1000) << QColor(150, 0, 0) << QColor(255, 40, 40);
        QTest::newRow("above") << QPoint(960, 100) << QColor(0, 0, 0) << QColor(40, 40, 40);
    }
    void markerMatchesSoftware()
    {
        QFETCH(QPoint, at);
        QFETCH(QColor, low);
        QFETCH(QColor, high);
        const RenderRequest r = request(m_marker, kFull);
        const QImage gpu = renderOnGpu(r);
        QVERIFY(!gpu.isNull());
        QCOMPARE(gpu.size(), kFull);
        for (const QImage &picture : {gpu, software(r)}) {
            const QColor c = picture.pixelColor(at);
            QVERIFY2(c.red() >= low.red() && c.red() <= high.red() && c.green() >= low.green()
                         && c.green() <= high.green() && c.blue() >= low.blue() && c.blue() <= high.blue(),
                     qPrintable(QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue())));
        }
    }

    // The scene layer asks the card first and draws in software when it has none.
    void layerTriesTheCardFirst_data()
    {
        QTest::addColumn<bool>("card");
        QTest::newRow("card") << true;
        QTest::newRow("software") << false;
    }
    void layerTriesTheCardFirst()
    {
        QFETCH(bool, card);
        if (!card)
            shutdownGpu();
        Compositor compositor{nullptr};
        auto tables = std::make_shared<CompositorTables>();
        installStudioLayerHooks(tables->hooks, std::make_shared<ManualClock>());
        Source studio;
        studio.id = 10;
        studio.kind = int(SourceKind::Studio3D);
        studio.rect = QRectF(0, 0, 1, 1);
        studio.path = m_dir.filePath(QStringLiteral("marker.glb"));
        studio.text = writeSetup(freeCamera({0.0f, 1.6f, 10.0f}, {0.0f, 1.6f, 0.0f}));
        studio.visible = true;
        Scene scene;
        scene.id = 1;
        scene.sources = {studio};
        tables->setScenes({scene});
        compositor.setTables(tables);
        compositor.setScene(scene);
        const QImage picture = studioLayerPicture(compositor, studio, kFull, 6000, 0, nullptr);
        const QColor m = picture.pixelColor(1440, 540);
        QVERIFY(m.green() >= 200 && m.red() <= 40 && m.blue() <= 40);
        // Only the software picture keeps the exact unlit colours and background.
        QCOMPARE(picture.pixelColor(960, 100) == QColor(4, 6, 10), !card);
        QCOMPARE(m == QColor(0, 255, 0), !card);
        if (!card)
            startGpu();
        QVERIFY(gpuReady());
    }

    // Every fixture draws, lit or unlit, without turning the worker off.
    void fixturesDraw_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &f : QDir(m_dir.path()).entryList({QStringLiteral("*.glb")}))
            QTest::newRow(qPrintable(f)) << f;
    }
    void fixturesDraw()
    {
        QFETCH(QString, name);
        QString why;
        const auto model = loadModel(m_dir.filePath(name), &why);
        QVERIFY2(model, qPrintable(why));
        RenderRequest r = request(model, QSize(640, 360));
        Person p;
        p.position = QVector3D(0, model->floorY, 2);
        p.picture = QImage(64, 128, QImage::Format_ARGB32_Premultiplied);
        p.picture.fill(QColor(200, 150, 120));
        r.people.append(p);
        QVERIFY(!renderOnGpu(r).isNull());
        QVERIFY2(gpuReady(&why), qPrintable(why));
    }

    // Sizes outside the card's range are drawn limited and scaled; nothing to draw gives null.
    void sizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("tiny") << QSize(8, 8) << true;
        QTest::newRow("odd") << QSize(333, 187) << true;
        QTest::newRow("empty") << QSize(0, 10) << false;
    }
    void sizes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, drawn);
        const QImage picture = renderOnGpu(request(m_marker, size));
        QCOMPARE(!picture.isNull(), drawn);
        if (drawn)
            QCOMPARE(picture.size(), size);
        RenderRequest none = request(m_marker, QSize(64, 64));
        none.model.reset();
        QVERIFY(renderOnGpu(none).isNull());
    }

    // A worker of the test's own: models evicted past four, target sets dropped at the
    // seventh size, samples clamped by the driver, picture storage kept while the size stays.
    void workerCaches()
    {
        Studio3DGpu::Worker worker(coreSurface());
        QString why;
        std::vector<std::shared_ptr<const Model>> models;
        for (int i = 0; i < 5; ++i)
            models.push_back(std::make_shared<const Model>(*m_marker));
        for (const auto &m : models)
            QVERIFY(!worker.render(request(m, QSize(64, 36))).isNull());
        QCOMPARE(worker.gpuModelCount(), 4);
        QCOMPARE(worker.modelUploads(), 5);
        worker.render(request(models[0], QSize(64, 36))); // the first was evicted by the fifth
        QCOMPARE(worker.modelUploads(), 6);
        worker.render(request(models[4], QSize(64, 36)));
        QCOMPARE(worker.modelUploads(), 6);

        for (int i = 1; i <= 5; ++i)
            worker.render(request(models[4], QSize(64 + i, 36)));
        QCOMPARE(worker.targetSetCount(), 6);
        worker.render(request(models[4], QSize(200, 100)));
        QCOMPARE(worker.targetSetCount(), 1);

        QVERIFY(worker.samplesFor(QSize(1280, 720)) <= 8);
        QCOMPARE(worker.samplesFor(QSize(1281, 720)), 4); // llvmpipe allows 4
        QCOMPARE(worker.samplesFor(QSize(1280, 720)), 4);

        RenderRequest r = request(models[4], QSize(64, 36));
        Person p;
        p.position = QVector3D(0, 0, 2);
        p.picture = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        p.picture.fill(Qt::white);
        r.people = {p};
        worker.render(r);
        const int allocations = worker.pictureAllocations();
        r.people[0].picture = QImage(1280, 720, QImage::Format_RGB32);
        r.people[0].picture.fill(Qt::gray);
        worker.render(r);
        QCOMPARE(worker.pictureAllocations(), allocations + 1);
        worker.render(r);
        QCOMPARE(worker.pictureAllocations(), allocations + 1);

        // One picture on two screens is uploaded once.
        const int uploads = worker.pictureUploads();
        RenderRequest screens = request(models[4], QSize(64, 36));
        QImage live(32, 18, QImage::Format_RGB32);
        live.fill(Qt::blue);
        const std::vector<Triangle> quad = panelQuad(Panel(), 16.0 / 9.0);
        screens.panelShapes = {{QStringLiteral("JORV_Panel_1"), quad}, {QStringLiteral("JORV_Panel_2"), quad}};
        screens.screenPictures = {{QStringLiteral("JORV_Panel_1"), live}, {QStringLiteral("JORV_Panel_2"), live}};
        QVERIFY(!worker.render(screens).isNull());
        QCOMPARE(worker.pictureUploads(), uploads + 1);
        worker.release();
        QVERIFY(worker.error().isEmpty());
    }

    // A live picture reads left to right from either side of its screen.
    void screensNeverMirrored_data()
    {
        QTest::addColumn<float>("eyeZ");
        QTest::newRow("in front") << 10.0f;
        QTest::newRow("behind") << -10.0f;
    }
    void screensNeverMirrored()
    {
        QFETCH(float, eyeZ);
        RenderRequest r = request(m_marker, kFull);
        r.view = viewAt(*m_marker, freeCamera({0.0f, 1.6f, eyeZ}, {0.0f, 1.6f, 0.0f}), 1.0, 0.5, 0.5, 16.0 / 9.0, 0, 0);
        Panel panel;
        panel.at = QVector3D(0, 1.6f, 0);
        const auto shape = Studio3DGpu::unmirrorScreen(panelQuad(panel, 16.0 / 9.0), r.view);
        float leftX = 1e9f, rightX = -1e9f, minU = 2.0f, maxU = -2.0f;
        for (const Triangle &t : shape)
            for (int c = 0; c < 3; ++c) {
                const QVector4D p = r.view.viewProjection * QVector4D(t.position[size_t(c)], 1.0f);
                const float x = p.x() / p.w();
                if (t.uv[size_t(c)].x() < minU) {
                    minU = t.uv[size_t(c)].x();
                    leftX = x;
                }
                if (t.uv[size_t(c)].x() > maxU) {
                    maxU = t.uv[size_t(c)].x();
                    rightX = x;
                }
            }
        QVERIFY(minU < maxU);
        QVERIFY2(leftX < rightX, qPrintable(QStringLiteral("%1 %2").arg(leftX).arg(rightX)));
    }

    // Previews yield to air: right after an air picture a preview waits as long as the
    // previous preview drew (at most 200 ms); with no air for 500 ms it does not wait.
    void previewsPacedBehindAir_data()
    {
        QTest::addColumn<int>("quietMs");
        QTest::addColumn<bool>("paced");
        QTest::newRow("air just drew") << 0 << true;
        QTest::newRow("no air for 600 ms") << 600 << false;
    }
    void previewsPacedBehindAir()
    {
        QFETCH(int, quietMs);
        QFETCH(bool, paced);
        const RenderRequest r = request(m_marker, QSize(640, 360));
        renderOnGpu(r); // not cold
        qint64 airDone = 0;
        std::unique_ptr<QThread> air(QThread::create([&r, &airDone] {
            markAirThread();
            renderOnGpu(r);
            airDone = QDateTime::currentMSecsSinceEpoch();
        }));
        air->start();
        QVERIFY(air->wait(60000));
        QThread::msleep(quietMs);
        QFile::remove(m_log);
        QVERIFY(!renderOnGpu(r).isNull());
        QVERIFY(!renderOnGpu(r).isNull());
        QFile log(m_log);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QRegularExpression fields(QStringLiteral(R"(^(\d{13}) .* wait=(\d+) draw=([0-9.e+]+))"));
        if (paced && fields.match(lines.at(0)).captured(1).toLongLong() - airDone > 400)
            QSKIP("the first preview ended too long after the air picture to fall in the pacing window");
        const double firstDraw = fields.match(lines.at(0)).captured(3).toDouble();
        const int secondWait = fields.match(lines.at(1)).captured(2).toInt();
        if (paced) {
            QVERIFY2(secondWait >= std::min(firstDraw, 200.0) - 15, qPrintable(lines.join(u'|')));
            QVERIFY2(secondWait <= 240, qPrintable(lines.join(u'|')));
        } else {
            QVERIFY2(secondWait <= 15, qPrintable(lines.join(u'|')));
        }
    }

    // A refused shader turns the worker off for good with the driver's words, cut to 300.
    void refusedShader()
    {
        Studio3DGpu::Worker worker(coreSurface());
        QByteArray broken = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(";
        for (int i = 0; i < 200; ++i)
            broken += "undeclared" + QByteArray::number(i) + " + ";
        broken += "1.0); }\n";
        worker.overrideShader("bright", broken);
        QVERIFY(worker.render(request(m_marker, QSize(64, 36))).isNull());
        const QString error = worker.error();
        const QString prefix = QStringLiteral("A 3D shader failed: ");
        QVERIFY2(error.startsWith(prefix), qPrintable(error));
        QVERIFY(error.size() > prefix.size() && error.size() <= prefix.size() + 300);
        QVERIFY(worker.render(request(m_marker, QSize(64, 36))).isNull());
        QCOMPARE(worker.error(), error);
        worker.release();
    }

    // Targets that outgrow the card's memory end the frame with the out-of-memory text and
    // no picture; a frame that fits draws.
    void outOfMemory()
    {
        Studio3DGpu::Worker worker(coreSurface());
        constexpr qint64 kLimit = 64LL * 1024 * 1024;
        worker.setMemoryLimit(kLimit);
        QVERIFY(!worker.render(request(m_marker, QSize(640, 360))).isNull());
        QVERIFY(worker.error().isEmpty());
        QVERIFY(worker.targetBytes() > 0 && worker.targetBytes() <= kLimit);
        QVERIFY(worker.render(request(m_marker, kFull)).isNull());
        QCOMPARE(worker.error(), QStringLiteral("The graphics card has no memory left for the 3D studio."));
        QVERIFY(worker.targetBytes() > kLimit);
        worker.release();
    }

    // A material's base alpha below 0.35 cuts the fragment away; 0.35 draws it opaque.
    void alphaCut_data()
    {
        QTest::addColumn<float>("alpha");
        QTest::newRow("0.34 cut") << 0.34f;
        QTest::newRow("0.35 drawn") << 0.35f;
    }
    void alphaCut()
    {
        QFETCH(float, alpha);
        auto model = std::make_shared<Model>(*m_marker);
        int green = 0;
        for (Material &m : model->materials)
            if (m.emissive[1] > 0.9f && m.emissive[0] < 0.1f) { // unlit green: its colour is emitted
                m.baseColor[3] = alpha;
                ++green;
            }
        QCOMPARE(green, 1);
        const QImage picture = renderOnGpu(request(model, kFull));
        QVERIFY(!picture.isNull());
        const QColor c = picture.pixelColor(1440, 540);
        QCOMPARE(c.green() >= 200 && c.red() <= 40, alpha >= 0.35f);
    }

    // The live engine's hooks: a thread it marks draws as air, its stop waits for a running
    // render job, and another module's entry stays.
    void engineHooks()
    {
        StudioContext context;
        EngineHooks intro;
        intro.paintIntro = [](QPainter &, const QRectF &, const IntroPlay &, double, const QImage &, bool) {};
        context.engineHooks = std::make_shared<const EngineHooks>(intro);
        publishEngineHooks(context);
        const std::shared_ptr<const EngineHooks> hooks = context.engineHooks.load();
        QVERIFY(hooks->paintIntro && hooks->markAirThread && hooks->waitForJobs);

        QFile::remove(m_log);
        const RenderRequest r = request(m_marker, QSize(160, 90));
        std::unique_ptr<QThread> engine(QThread::create([&] {
            ::markAirThread(*hooks);
            renderOnGpu(r);
        }));
        engine->start();
        QVERIFY(engine->wait(60000));
        QFile log(m_log);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray line = log.readAll().trimmed();
        QVERIFY2(line.contains(" air up="), line.constData());

        std::atomic<bool> finished{false};
        studio3DPool().start([&finished] {
            QThread::msleep(300);
            finished = true;
        });
        waitForStudio3DJobs(*hooks);
        QVERIFY(finished);
    }

    // Feet found over the picture's bottom edge, else the bottom middle.
    void feet_data()
    {
        QTest::addColumn<QRect>("opaque");
        QTest::addColumn<bool>("found");
        QTest::newRow("standing above the edge") << QRect(40, 20, 20, 60) << true;
        QTest::newRow("touching the edge") << QRect(40, 20, 20, 80) << false;
        QTest::newRow("wider than 60%") << QRect(10, 20, 80, 60) << false;
    }
    void feet()
    {
        QFETCH(QRect, opaque);
        QFETCH(bool, found);
        QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        for (int y = opaque.top(); y <= opaque.bottom(); ++y)
            for (int x = opaque.left(); x <= opaque.right(); ++x)
                picture.setPixel(x, y, 0xff808080);
        const Studio3DGpu::Feet f = Studio3DGpu::findFeet(picture);
        QCOMPARE(f.found, found);
        if (found) {
            QVERIFY(std::abs(f.x - 0.495f) < 0.01f);
            QCOMPARE(f.y, 0.8f);
        } else {
            QCOMPARE(f.x, 0.5f);
            QCOMPARE(f.y, 1.0f);
        }
    }

    // A lightless model gets the rig turned to the camera; the strongest lights win.
    void lights()
    {
        Model m = *m_marker;
        View v = request(m_marker, kFull).view;
        Studio3DGpu::FrameLights rig = Studio3DGpu::frameLights(m, v, {}, false);
        QCOMPARE(rig.lights.size(), size_t(3));
        QCOMPARE(rig.shadowLight, 0);
        const float centreZ = (m.boundsMin.z() + m.boundsMax.z()) * 0.5f;
        QVERIFY(rig.lights[0].position.z() > centreZ + 3.9f); // on the camera's side
        QVERIFY(rig.lights[2].position.z() < centreZ - 2.9f); // the back light behind
        QVERIFY(std::abs(rig.lights[0].color.length() - 1400.0f * QVector3D(1.0f, 0.96f, 0.9f).length()) < 0.1f);
        QCOMPARE(Studio3DGpu::frameLights(m, v, {}, true).lights[0].color.length(), 0.0f);
        v.eye = (m.boundsMin + m.boundsMax) * 0.5f + QVector3D(0, 10, 0);
        const Studio3DGpu::FrameLights above = Studio3DGpu::frameLights(m, v, {}, false);
        QVERIFY(std::abs(above.lights[0].position.z() - (centreZ + 4.0f)) < 1e-3f); // forward (0, 0, 1)

        for (int i = 0; i < 17; ++i) {
            Light l;
            l.position = QVector3D(0, 3, 5);
            l.color = QVector3D(1, 1, 1) * float(i + 1);
            m.lights.append(l);
        }
        const Studio3DGpu::FrameLights kept = Studio3DGpu::frameLights(m, request(m_marker, kFull).view, {}, false);
        QCOMPARE(kept.lights.size(), size_t(16));
        QCOMPARE(kept.lights.back().color.x(), 2.0f);
        QCOMPARE(kept.shadowLight, 0);
    }

    // Two air threads and a preview thread: no preview starts drawing while an air
    // request is announced; every request writes one timing line. The times are
    // the card's own: when each air request was announced and drawn, and when
    // each preview, the card already held, last looked for one ahead of it.
    void airFirst()
    {
        std::atomic<bool> stop{false};
        int previewCalls = 0;
        // Both sizes drawn once first, so no cold frame hides the contention.
        const RenderRequest onAir = request(m_marker, QSize(640, 360));
        const RenderRequest small = request(m_marker, QSize(160, 90));
        renderOnGpu(onAir);
        renderOnGpu(small);
        const auto air = [&] {
            markAirThread();
            for (int i = 0; i < 12; ++i)
                renderOnGpu(onAir);
        };
        QFile::remove(m_log);
        std::unique_ptr<QThread> a(QThread::create(air));
        std::unique_ptr<QThread> b(QThread::create(air));
        std::unique_ptr<QThread> preview(QThread::create([&] {
            while (!stop) {
                ++previewCalls;
                renderOnGpu(small);
            }
        }));
        preview->start();
        QThread::msleep(20);
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        stop = true;
        QVERIFY(preview->wait(60000));

        QFile log(m_log);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QRegularExpression form(QStringLiteral(
            R"(^(\d{13}) (640x360|160x90) wait=(\d+) draw=[0-9.e+]+ [0-9a-f]+( air)? up=\d+\.\d sub=\d+\.\d read=\d+\.\d passes=(\d+\.\d,){4}\d+\.\d asked=(\d{13}) gate=(\d{13})$)"));
        QList<std::pair<qint64, qint64>> airCalls; // announced, drawn
        QList<qint64> previewGates;
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = form.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            if (!m.captured(4).isEmpty())
                airCalls.append({m.captured(6).toLongLong(), m.captured(1).toLongLong()});
            else
                previewGates.append(m.captured(7).toLongLong());
        }
        // Whole milliseconds on both sides: a later millisecond is a later moment.
        for (qint64 gate : std::as_const(previewGates))
            for (const auto &[from, to] : std::as_const(airCalls))
                QVERIFY2(!(gate > from && gate < to),
                         qPrintable(QStringLiteral("a preview started at %1 while an air request was pending (%2-%3)")
                                        .arg(gate)
                                        .arg(from)
                                        .arg(to)));
        QCOMPARE(airCalls.size(), 24);
        QVERIFY(!previewGates.isEmpty());
        QCOMPARE(previewGates.size(), previewCalls);
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
    std::shared_ptr<const Model> m_marker;
};

int main(int argc, char **argv)
{
    // llvmpipe through xcb needs an X server; start a private one when none is given.
    testsupport::XvfbServer xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (!xvfb.start()) {
            qWarning("Xvfb could not be started; the graphics card tests are skipped.");
            return 0;
        }
        qputenv("DISPLAY", xvfb.display());
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int code = 0;
    {
        QGuiApplication app(argc, argv);
        TestGpuRender test;
        code = QTest::qExec(&test, argc, argv);
    }
    return code;
}

#include "tst_gpurender.moc"
