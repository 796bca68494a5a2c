// The inputs of the scenes shown inside a scene: its scene-in-scene sources
// and its 3D studios' screens and panels.
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/model/scene.h"
#include "studio/ui/shell/mainwindow.h"

#include <QTest>

namespace {

// Text comes last because only the studio rows need it; every other row leaves it empty.
Source layer(SourceKind kind, const QString &path, bool visible = true, const QString &text = {})
{
    Source s;
    s.kind = int(kind);
    s.path = path;
    s.text = text;
    s.visible = visible;
    return s;
}

// The camera path carries the scene's id (scene 2 gets cam2), so no two scenes share a capture and
// a wrong one in the result shows up.
Scene camerasScene(qint64 id)
{
    return {id, QStringLiteral("S%1").arg(id), {layer(SourceKind::Camera, QStringLiteral("cam%1").arg(id))}};
}

// Goes through writeSetup, so the rows follow the stored format without spelling it out.
QString studioText(const QHash<QString, qint64> &screens, const QList<QPair<qint64, bool>> &panels)
{
    Studio3D::Setup setup;
    setup.screens = screens;
    for (const auto &[scene, shown] : panels) {
        Studio3D::Panel p;
        p.scene = scene;
        p.shown = shown;
        setup.panels.append(p);
    }
    return Studio3D::writeSetup(setup);
}

} // namespace

// Lets a list of sources be a test data column; it must stand at global scope, outside the
// namespace above.
Q_DECLARE_METATYPE(QList<Source>)

class TestNestedSceneInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerBuiltinSourceKinds(); }
    void inputs_data();
    void inputs();
};

void TestNestedSceneInputs::inputs_data()
{
    QTest::addColumn<QList<Source>>("sources"); // of scene 1
    QTest::addColumn<QList<qint64>>("shown");    // the scenes whose inputs come in
    const auto box = [](const QString &ids, bool visible = true) {
        return layer(SourceKind::SceneInScene, ids, visible);
    };
    const auto studio = [](const QString &text, bool visible = true) {
        return layer(SourceKind::Studio3D, QStringLiteral("model.glb"), visible, text);
    };
    // A camera placed directly in scene 1 is its own input, not a nested one, so nothing is
    // expected.
    QTest::newRow("nothing nested") << QList<Source>{layer(SourceKind::Camera, "cam9")} << QList<qint64>{};
    QTest::newRow("scene in scene") << QList<Source>{box("2@0:0:0.5:0.5,3")} << QList<qint64>{2, 3};
    // Scene 1 is the outer scene itself and 77 is not in the list, which leaves 2.
    QTest::newRow("itself and an unknown id") << QList<Source>{box("1,2,77")} << QList<qint64>{2};
    QTest::newRow("hidden box") << QList<Source>{box("2", false)} << QList<qint64>{};
    // Desk points back at scene 1 and drops out, as in the box row above.
    QTest::newRow("3D screens") << QList<Source>{studio(studioText({{"Wall", 3}, {"Desk", 1}}, {}))}
                                << QList<qint64>{3};
    QTest::newRow("3D panels, a hidden one left out")
        << QList<Source>{studio(studioText({}, {{2, true}, {3, false}}))} << QList<qint64>{2};
    QTest::newRow("hidden studio") << QList<Source>{studio(studioText({{"Wall", 2}}, {}), false)}
                                   << QList<qint64>{};
}

void TestNestedSceneInputs::inputs()
{
    QFETCH(QList<Source>, sources);
    QFETCH(QList<qint64>, shown);
    Scene outer{1, QStringLiteral("Outer"), sources};
    // Gives the outer scene a capture of its own in every row, even one that holds just a box or a
    // studio.
    outer.sources.prepend(layer(SourceKind::Camera, QStringLiteral("cam1")));
    // Ids must run from 1 in list order: the loop below finds scene 3 at index 2.
    const QList<Scene> scenes{outer, camerasScene(2), camerasScene(3)};
    QSet<QString> expected;
    for (const qint64 id : shown)
        expected += sceneCaptureIds(&scenes.at(int(id - 1)));
    QCOMPARE(nestedSceneInputs(&outer, scenes), expected);
    const QSet<QString> own = sceneCaptureIds(&outer);
    // An empty set intersects nothing, so without this the next check could pass while proving
    // nothing.
    QVERIFY(!own.isEmpty());
    QVERIFY(!nestedSceneInputs(&outer, scenes).intersects(own)); // never its own
    QCOMPARE(nestedSceneInputs(nullptr, scenes), QSet<QString>());
}

QTEST_GUILESS_MAIN(TestNestedSceneInputs)
#include "tst_nestedsceneinputs.moc"
