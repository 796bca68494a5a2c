// The 3D studio drawn as a scene layer: placeholder, screens showing other
// scenes, the scene's keyed cameras standing in the set and not drawn flat
// again, and the cut-out talent mask.
#include "gltffixture.h"

#include "studio/engine/colorkey.h"
#include "studio/engine/compositor.h"
#include "studio/graphics/studio3d/studiolayer.h"
#include "studio/model/scene.h"
#include "studio/model/studioclock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QSize kSize(640, 360);
const QColor kGreen(0, 177, 64);

// A big screen facing the camera at z 0 and one talent mark in front of it.
QByteArray studioFile()
{
    GltfFixture f;
    const int pos = f.floats({-5, -2, 0, 5, -2, 0, 5, 4, 0, -5, 4, 0}, "VEC3", 3);
    const int uv = f.floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2", 2);
    const int idx = f.indices({0, 1, 2, 0, 2, 3});
    const int mesh = f.mesh(QJsonObject{{"POSITION", pos}, {"TEXCOORD_0", uv}}, idx);
    const int screen = f.node(QJsonObject{{"name", "JORV_Screen_Main"}, {"mesh", mesh}});
    const int talent = f.node(QJsonObject{{"name", "JORV_Talent_1"}, {"translation", QJsonArray{0, 0, 2}}});
    f.roots(QJsonArray{screen, talent});
    return f.glb();
}

QString setupText(QJsonObject extra)
{
    extra.insert("free", QJsonObject{{"position", QJsonArray{0, 1, 6}}, {"target", QJsonArray{0, 1, 0}}, {"lens", 35}});
    return QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

Source layer(qint64 id, SourceKind kind, const QRectF &rect, const QString &path = {}, const QString &text = {})
{
    Source s;
    s.id = id;
    s.kind = int(kind);
    s.rect = rect;
    s.path = path;
    s.text = text;
    return s;
}

QString greenKey()
{
    ColorKey key;
    key.enabled = true;
    return ColorKey::toString(key);
}

// A camera picture: green around a blue figure, or blue throughout (no green to key).
QImage cameraPicture(bool unkeyed)
{
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(unkeyed ? QColor(Qt::blue) : kGreen);
    for (int y = 40; y < 360; ++y)
        for (int x = 200; x < 440; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    return picture;
}

bool near(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

struct Fixture
{
    QTemporaryDir dir;
    QString model;
    Compositor compositor{nullptr};
    std::shared_ptr<CompositorTables> tables = std::make_shared<CompositorTables>();
    bool unkeyed = false;

    Fixture()
    {
        model = dir.filePath(QStringLiteral("studio.glb"));
        QFile file(model);
        file.open(QIODevice::WriteOnly);
        file.write(studioFile());
        file.close();
        Studio3D::installStudioLayerHooks(tables->hooks, std::make_shared<ManualClock>());
        compositor.setPictureFeed([this](const QString &) { return cameraPicture(unkeyed); });
    }
    void publish(const QList<Scene> &scenes)
    {
        tables->setScenes(scenes);
        compositor.setTables(tables);
    }
    QImage draw(const Scene &scene)
    {
        compositor.setScene(scene);
        return compositor.render(kSize, 0);
    }
};

// Every 3D job of the compositor has ended.
void settle(Compositor &compositor)
{
    for (Studio3DJob &job : compositor.studio3DJobs)
        job.job.waitForFinished();
}

Scene sceneOf(qint64 id, const QList<Source> &sources)
{
    Scene s;
    s.id = id;
    s.sources = sources;
    return s;
}

} // namespace

class TestStudioLayer : public QObject
{
    Q_OBJECT

private slots:
    void placeholderForAMissingModel()
    {
        Fixture f;
        const Scene a = sceneOf(1, {layer(10, SourceKind::Studio3D, {0, 0, 1, 1}, f.dir.filePath("none.glb"))});
        f.publish({a});
        const QImage picture = f.draw(a);
        QCOMPARE(picture.pixelColor(5, 5), QColor(10, 12, 18));

        f.compositor.setScene(a);
        QList<qint64> consumed;
        const QImage empty =
            Studio3D::studioLayerPicture(f.compositor, a.sources.first(), QSize(0, 0), 0, 0, &consumed);
        QCOMPARE(empty.size(), QSize(1, 1));
        QVERIFY(consumed.isEmpty());
    }

    void screensShowTheirScene_data()
    {
        QTest::addColumn<qint64>("shown");
        QTest::addColumn<bool>("red");
        QTest::newRow("another scene") << qint64(2) << true;
        QTest::newRow("the scene itself") << qint64(1) << false;
        QTest::newRow("no such scene") << qint64(9) << false;
    }
    void screensShowTheirScene()
    {
        QFETCH(qint64, shown);
        QFETCH(bool, red);
        Fixture f;
        const QString setup = setupText(QJsonObject{{"screens", QJsonObject{{"JORV_Screen_Main", double(shown)}}},
                                                    {"hiddenPeople", QJsonArray{0}}});
        Source solid = layer(20, SourceKind::SolidColor, {0, 0, 1, 1});
        solid.color = Qt::red;
        const Scene a = sceneOf(1, {layer(10, SourceKind::Studio3D, {0, 0, 1, 1}, f.model, setup)});
        const Scene b = sceneOf(2, {solid});
        f.publish({a, b});
        const QImage picture = f.draw(a);
        QCOMPARE(near(picture.pixelColor(320, 180), Qt::red, 40), red);
    }

    // On air the frame draws the set only for the first picture of a size;
    // later frames show the finished job's picture while the next one draws.
    void onAirFramesShowTheLastFinishedPicture()
    {
        Fixture f;
        const QString setup = setupText(QJsonObject{{"screens", QJsonObject{{"JORV_Screen_Main", 2.0}}}});
        Source solid = layer(20, SourceKind::SolidColor, {0, 0, 1, 1});
        solid.color = Qt::red;
        Scene a = sceneOf(1, {layer(77, SourceKind::Studio3D, {0, 0, 1, 1}, f.model, setup)});
        Scene b = sceneOf(2, {solid});
        f.publish({a, b});

        Compositor air(nullptr);
        air.liveStudio3D = true;
        air.setTables(f.tables);
        air.setScene(a);
        QVERIFY(near(air.render(kSize, 0).pixelColor(320, 180), Qt::red, 40));

        solid.color = Qt::blue;
        b = sceneOf(2, {solid});
        f.publish({a, b});
        air.setTables(f.tables);
        // The red picture shows while the job with the blue screen draws.
        QVERIFY(near(air.render(kSize, 40).pixelColor(320, 180), Qt::red, 40));
        settle(air);
        QVERIFY(near(air.render(kSize, 80).pixelColor(320, 180), Qt::blue, 40));
        settle(air);

        Compositor take(nullptr); // a take: the incoming compositor shows the newest picture of its size at once
        take.liveStudio3D = true;
        take.setTables(f.tables);
        take.setScene(a);
        QVERIFY(near(take.render(kSize, 120).pixelColor(320, 180), Qt::blue, 40));
        settle(take);
    }

    // Program and an output of another size ask for the layer in turn, frame
    // after frame: each gets the picture drawn at its own size, never the
    // other's scaled.
    void eachSizeIsDrawnAtItsOwnSize()
    {
        Fixture f;
        const QString setup = setupText(QJsonObject{{"screens", QJsonObject{{"JORV_Screen_Main", 2.0}}}});
        Source solid = layer(20, SourceKind::SolidColor, {0, 0, 1, 1});
        solid.color = Qt::red;
        const Scene a = sceneOf(1, {layer(78, SourceKind::Studio3D, {0, 0, 1, 1}, f.model, setup)});
        f.publish({a, sceneOf(2, {solid})});
        const QList<QSize> sizes{QSize(1280, 720), QSize(854, 480)};
        QList<QImage> fresh;
        f.compositor.setScene(a);
        for (const QSize &size : sizes)
            fresh.append(f.compositor.render(size, 0).copy());

        Compositor air(nullptr);
        air.liveStudio3D = true;
        air.setTables(f.tables);
        air.setScene(a);
        for (int frame = 0; frame < 6; ++frame) {
            for (qsizetype i = 0; i < sizes.size(); ++i)
                QVERIFY2(air.render(sizes[i], frame * 40) == fresh[i],
                         qPrintable(QStringLiteral("frame %1 at %2 pixels high").arg(frame).arg(sizes[i].height())));
            if (frame % 2 == 1)
                settle(air); // finished jobs come in between some frames
        }
        settle(air);
    }

    void keyedCamerasStandInTheSet_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden person") << true;
    }
    void keyedCamerasStandInTheSet()
    {
        QFETCH(bool, hidden);
        Fixture f;
        QJsonObject extra;
        if (hidden)
            extra.insert("hiddenPeople", QJsonArray{0});
        const Source studio = layer(10, SourceKind::Studio3D, {0, 0, 1, 1}, f.model, setupText(extra));
        // Three keyed cameras in the top left corner, and one without a key.
        const QRectF corner(0, 0, 0.25, 0.25);
        Source plain = layer(14, SourceKind::VideoFile, {0.75, 0.75, 0.25, 0.25}, f.dir.filePath("d.mp4"));
        const Scene a = sceneOf(1, {studio, layer(11, SourceKind::VideoFile, corner, f.dir.filePath("a.mp4"), greenKey()),
                                    layer(12, SourceKind::VideoFile, corner, f.dir.filePath("b.mp4"), greenKey()),
                                    layer(13, SourceKind::VideoFile, corner, f.dir.filePath("c.mp4"), greenKey()),
                                    plain});
        f.publish({a});

        f.compositor.setScene(a);
        QList<qint64> consumed{99};
        const QImage direct = Studio3D::studioLayerPicture(f.compositor, studio, kSize, 0, 0, &consumed);
        QCOMPARE(consumed, (QList<qint64>{99, 11, 12, 13})); // the person first, then the other keyed ones
        QCOMPARE(near(direct.pixelColor(320, 150), Qt::blue), !hidden);

        const QImage picture = f.draw(a);
        QCOMPARE(near(picture.pixelColor(320, 150), Qt::blue), !hidden);
        QVERIFY(!near(picture.pixelColor(80, 45), Qt::blue)); // the keyed cameras are not drawn flat
        QVERIFY(near(picture.pixelColor(560, 315), Qt::blue)); // the unkeyed one is
        QCOMPARE(Compositor::cutOutTalentMask(), 0);
    }

    void anUnkeyedPersonIsCutOutAndFlagged()
    {
        Fixture f;
        f.unkeyed = true;
        const Source studio = layer(10, SourceKind::Studio3D, {0, 0, 1, 1}, f.model,
                                    setupText(QJsonObject{{"peopleScenes", QJsonArray{-1, 2}}}));
        const Scene a = sceneOf(1, {studio});
        // Scene 2's camera has no key of its own: the default green key is used, which removes nothing.
        const Scene b = sceneOf(2, {layer(21, SourceKind::VideoFile, {0, 0, 1, 1}, f.dir.filePath("e.mp4"))});
        f.publish({a, b});
        f.draw(a);
        QCOMPARE(Compositor::cutOutTalentMask(), 0b10);

        f.unkeyed = false;
        f.draw(a);
        QCOMPARE(Compositor::cutOutTalentMask(), 0);
    }
};

QTEST_MAIN(TestStudioLayer)
#include "tst_studiolayer.moc"
