// A drawn virtual set's screen picture read back from what the real studio
// writes at its first start, whichever way its scene is drawn: a still of the
// scene, a take straight to air by its key, a recording of the scene off air.
#include "studio/app/database.h"
#include "studio/engine/virtualset.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

const QColor kYellow(255, 230, 0);
constexpr double kFrameSeconds = 4.0;

// Within a tolerance in each channel.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestStudioSetPicture : public QObject
{
    Q_OBJECT
private slots:
    void screenShowsItsPicture_data();
    void screenShowsItsPicture();
};

void TestStudioSetPicture::screenShowsItsPicture_data()
{
    QTest::addColumn<QStringList>("args"); // %1 the output folder or file
    QTest::addColumn<bool>("recording");
    QTest::newRow("still of the scene")
        << QStringList{QStringLiteral("--scene-pic"), QStringLiteral("Set,1500,1280x720=%1"),
                       QStringLiteral("--quit-after"), QStringLiteral("4")}
        << false;
    QTest::newRow("taken straight to air by its key")
        << QStringList{QStringLiteral("--test-record"), QStringLiteral("program"), QStringLiteral("--record-dir"),
                       QStringLiteral("%1"), QStringLiteral("--record-after"), QStringLiteral("0"),
                       QStringLiteral("--quit-after"), QStringLiteral("9"), QStringLiteral("--ui-test"),
                       QStringLiteral("shortcut=Ctrl+2@800")}
        << true;
    QTest::newRow("recorded off air")
        << QStringList{QStringLiteral("--test-record"), QStringLiteral("scene:1"), QStringLiteral("--record-dir"),
                       QStringLiteral("%1"), QStringLiteral("--record-after"), QStringLiteral("0"),
                       QStringLiteral("--quit-after"), QStringLiteral("9")}
        << true;
}

void TestStudioSetPicture::screenShowsItsPicture()
{
    QFETCH(QStringList, args);
    QFETCH(bool, recording);
    testsupport::TempDataDir home;
    const QString picturePath = home.filePath(QStringLiteral("yellow.png"));
    {
        QImage yellow(320, 180, QImage::Format_RGB32);
        yellow.fill(kYellow);
        QVERIFY(yellow.save(picturePath));
    }
    VirtualSet set = VirtualSet::preset(0);
    set.picture = picturePath;
    set.beams = false;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        // The first scene is in Preview at the start; the set's scene is never there.
        const qint64 first = db.addScene(QStringLiteral("Grey"));
        db.addSource(first, testsupport::solidLayer(QColor(90, 90, 90)));
        const qint64 scene = db.addScene(QStringLiteral("Set"));
        Source layer = testsupport::namedLayer(SourceKind::VirtualStudio, QStringLiteral("Set"), set.toJson());
        layer.rect = QRectF(0, 0, 1, 1);
        db.addSource(scene, layer);
        db.setSetting(QStringLiteral("output/height"), 720);
    }
    const QString out = recording ? home.subdir(QStringLiteral("rec")) : home.filePath(QStringLiteral("set.png"));
    for (QString &a : args)
        a = a.arg(out);
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"), args, home, 90000);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QImage picture;
    if (recording) {
        const QStringList files = QDir(out).entryList({QStringLiteral("*.mp4")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        picture = testsupport::frameAt(QDir(out).filePath(files.first()), kFrameSeconds);
    } else {
        picture = QImage(out);
    }
    QCOMPARE(picture.size(), QSize(1280, 720));
    // The upper part of the main screen, clear of its headline.
    const QRectF screen = set.screenRects().first();
    const QPoint at(qRound((screen.center().x()) / 1920 * 1280),
                    qRound((screen.top() + 0.3 * screen.height()) / 1080 * 720));
    const QColor seen = picture.pixelColor(at);
    QVERIFY2(near(seen, kYellow),
             qPrintable(QStringLiteral("%1 at %2,%3 of the main screen").arg(seen.name()).arg(at.x()).arg(at.y())));
}

QTEST_MAIN(TestStudioSetPicture)
#include "tst_studiosetpicture.moc"
