// A 3D studio source in a scene, drawn by the studio program's unattended
// scene still: a green marker, a red floor and the empty studio above.
#include "studio/app/database.h"
#include "tests/studio/graphics/studio3d/gltffixture.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// One unlit quad of a colour, as a node of the fixture.
int unlitQuad(GltfFixture &f, const char *name, std::vector<float> corners, QJsonArray colour)
{
    const int pos = f.floats(corners, "VEC3", 3);
    const int idx = f.indices({0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}); // both faces
    const int material = f.append(
        "materials", QJsonObject{{"name", QString::fromLatin1(name)},
                                 {"pbrMetallicRoughness", QJsonObject{{"baseColorFactor", colour}}},
                                 {"extensions", QJsonObject{{"KHR_materials_unlit", QJsonObject()}}}});
    return f.node(QJsonObject{{"name", QString::fromLatin1(name)},
                              {"mesh", f.mesh(QJsonObject{{"POSITION", pos}}, idx, material)}});
}

QByteArray markerStudio()
{
    GltfFixture f;
    // The marker at (2.5714, 1.6, 0), a floor reaching under the camera.
    const float x = 2.5714f, y = 1.6f, s = 0.05f;
    const int marker = unlitQuad(f, "Marker", {x - s, y - s, 0, x + s, y - s, 0, x + s, y + s, 0, x - s, y + s, 0},
                                 QJsonArray{0, 1, 0, 1});
    const int floor = unlitQuad(f, "Floor", {-30, 0, 12, 30, 0, 12, 30, 0, -30, -30, 0, -30}, QJsonArray{1, 0, 0, 1});
    f.roots(QJsonArray{marker, floor});
    return f.glb();
}

} // namespace

class TestStudio3DScene : public QObject
{
    Q_OBJECT

private slots:
    void scenePictureShowsTheStudio()
    {
        testsupport::TempDataDir home;
        const QString model = home.filePath(QStringLiteral("marker.glb"));
        QFile file(model);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(markerStudio());
        file.close();
        {
            Database db;
            QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
            const qint64 scene = db.addScene(QStringLiteral("Red"));
            Source studio;
            studio.kind = int(SourceKind::Studio3D);
            studio.name = QStringLiteral("Studio");
            studio.path = model;
            studio.text = QString::fromUtf8(
                QJsonDocument(QJsonObject{{"free", QJsonObject{{"position", QJsonArray{0, 1.6, 10}},
                                                               {"target", QJsonArray{0, 1.6, 0}},
                                                               {"lens", 35}}}})
                    .toJson(QJsonDocument::Compact));
            studio.visible = true;
            db.addSource(scene, studio);
        }
        const QString still = home.filePath(QStringLiteral("s.png"));
        const auto r = testsupport::runProgram(
            QStringLiteral("Tremola"),
            {QStringLiteral("--scene-pic"), QStringLiteral("Red,6000,1920x1080=") + still, QStringLiteral("--quit-after"),
             QStringLiteral("1")},
            home, 90000);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage picture(still);
        QCOMPARE(picture.size(), QSize(1920, 1080));
        QCOMPARE(picture.pixelColor(1440, 540), QColor(0, 255, 0));
        QCOMPARE(picture.pixelColor(960, 1000), QColor(255, 0, 0));
        QCOMPARE(picture.pixelColor(960, 100), QColor(4, 6, 10));

        bool logged = false;
        QDirIterator logs(home.path(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (logs.hasNext() && !logged) {
            QFile log(logs.next());
            logged = log.open(QIODevice::ReadOnly) && log.readAll().contains("3D picture drawn in ");
        }
        QVERIFY(logged);

        const auto bad = testsupport::runProgram(
            QStringLiteral("Tremola"),
            {QStringLiteral("--scene-pic"), QStringLiteral("Blue,0,1920x1080=") + still, QStringLiteral("--quit-after"),
             QStringLiteral("1")},
            home, 90000);
        QCOMPARE(bad.code, 1);
        QVERIFY2(bad.err.contains(QStringLiteral("no scene \"Blue\"")), qPrintable(bad.err));
    }
};

QTEST_GUILESS_MAIN(TestStudio3DScene)
#include "tst_studio3dscene.moc"
