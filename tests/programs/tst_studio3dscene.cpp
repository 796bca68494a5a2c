// A 3D studio source in a scene, drawn by the studio program's unattended
// scene still: a green marker, a red floor and the empty studio above.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// "name=value" lines of a report.
QHash<QString, QString> reportOf(const QString &path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
    return values;
}

int assimpFaces(const QString &model)
{
    QProcess p;
    p.start(QStringLiteral("assimp"), {QStringLiteral("info"), model});
    if (!p.waitForFinished(60000))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Faces:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TestStudio3DScene : public QObject
{
    Q_OBJECT

private slots:
    // Without a display the studio draws 3D in software, whose colours these checks know exactly.
    void initTestCase()
    {
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    void scenePictureShowsTheStudio()
    {
        testsupport::TempDataDir home;
        const QString fixtures = home.subdir(QStringLiteral("fixtures"));
        QVERIFY(testsupport::write3DFixtures(fixtures));
        const QString model = fixtures + QStringLiteral("/marker.glb");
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

    // Each fixture's report against its manifest, and its triangles against assimp's faces.
    void modelReportsTellWhatAModelHolds()
    {
        testsupport::TempDataDir home;
        const QString fixtures = home.subdir(QStringLiteral("fixtures"));
        QVERIFY(testsupport::write3DFixtures(fixtures));
        QFile file(fixtures + QStringLiteral("/manifest.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        for (const QString &name : manifest.keys()) {
            const QString model = fixtures + u'/' + name + QStringLiteral(".glb");
            const QString report = home.filePath(name + QStringLiteral(".txt"));
            const auto r = testsupport::runProgram(QStringLiteral("Tremola"),
                                                   {QStringLiteral("--model-report"), model, report}, home, 60000);
            QVERIFY2(r.code == 0, qPrintable(name + u' ' + r.err));
            const QHash<QString, QString> values = reportOf(report);
            const QJsonObject facts = manifest.value(name).toObject();
            QCOMPARE(values.value(QStringLiteral("triangles")).toInt(), facts.value("triangles").toInt());
            QCOMPARE(values.value(QStringLiteral("triangles")).toInt(), assimpFaces(model));
            QStringList screens;
            for (const QJsonValue &v : facts.value("screens").toArray())
                screens.append(v.toString());
            QCOMPARE(values.value(QStringLiteral("screens")), screens.join(u','));
            const QString places = values.value(QStringLiteral("places"));
            QCOMPARE(places.isEmpty() ? 0 : int(places.count(u';')) + 1, facts.value("places").toInt());
            QVERIFY(!values.value(QStringLiteral("cameras")).isEmpty()); // one is made when a model has none
            QVERIFY(values.value(QStringLiteral("bounds")).contains(u';'));
        }
        const auto missing = testsupport::runProgram(
            QStringLiteral("Tremola"),
            {QStringLiteral("--model-report"), home.filePath(QStringLiteral("none.glb")), home.filePath("r.txt")}, home,
            60000);
        QCOMPARE(missing.code, 1);
        QVERIFY(!QFile::exists(home.filePath("r.txt")));
    }

    // Every ready-made studio: its report names a camera, places for people and
    // screens, and a still of a scene holding it shows the studio, not the placeholder.
    void builtInStudiosReportAndDraw()
    {
        QFile list(QStringLiteral(JORV_SOURCE_DIR "/studio/graphics/studio3d/builtin/studios.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QStringList names;
        const QRegularExpression line(QStringLiteral("^studio \"([^\"]+)\""));
        for (const QByteArray &l : list.readAll().split('\n'))
            if (const QRegularExpressionMatch m = line.match(QString::fromUtf8(l)); m.hasMatch())
                names.append(m.captured(1));
        QCOMPARE(names.size(), 15);
        testsupport::TempDataDir home;
        {
            Database db;
            QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
            for (const QString &name : names) {
                const qint64 scene = db.addScene(name);
                Source studio;
                studio.kind = int(SourceKind::Studio3D);
                studio.name = name;
                studio.path = QStringLiteral(":/studios/%1.glb").arg(name);
                studio.visible = true;
                db.addSource(scene, studio);
            }
        }
        for (const QString &name : names) {
            const QString report = home.filePath(QStringLiteral("report.txt"));
            const auto r = testsupport::runProgram(
                QStringLiteral("Tremola"),
                {QStringLiteral("--model-report"), QStringLiteral(":/studios/%1.glb").arg(name), report}, home, 60000);
            QVERIFY2(r.code == 0, qPrintable(name + u' ' + r.err));
            const QHash<QString, QString> values = reportOf(report);
            QVERIFY2(!values.value(QStringLiteral("cameras")).isEmpty(), qPrintable(name));
            QVERIFY2(!values.value(QStringLiteral("places")).isEmpty(), qPrintable(name));
            QVERIFY2(!values.value(QStringLiteral("screens")).isEmpty(), qPrintable(name));

            const QString still = home.filePath(QStringLiteral("studio.png"));
            const auto pic = testsupport::runProgram(
                QStringLiteral("Tremola"),
                {QStringLiteral("--scene-pic"), name + QStringLiteral(",2000,640x360=") + still,
                 QStringLiteral("--quit-after"), QStringLiteral("1")},
                home, 90000);
            QVERIFY2(pic.code == 0, qPrintable(name + u' ' + pic.err));
            const QImage picture(still);
            QCOMPARE(picture.size(), QSize(640, 360));
            int placeholder = 0;
            for (int y = 0; y < 360; y += 8)
                for (int x = 0; x < 640; x += 8)
                    placeholder += picture.pixelColor(x, y) == QColor(10, 12, 18) ? 1 : 0;
            QVERIFY2(placeholder < 80 * 45 / 2, qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestStudio3DScene)
#include "tst_studio3dscene.moc"
