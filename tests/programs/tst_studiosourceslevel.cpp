// The sources window of the real studio shows the level of the selected
// layer's sound as its mixer strip does: lit while a tone plays, dark in silence.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QImage>
#include <QTest>

namespace {

// The meters' lit green.
const QColor kLitGreen(0x14, 0xc8, 0x5a);

int litPixels(const QImage &picture)
{
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            lit += testsupport::colorsNear(picture.pixelColor(x, y), kLitGreen, 24) ? 1 : 0;
    return lit;
}

} // namespace

class TestStudioSourcesLevel : public QObject
{
    Q_OBJECT
private slots:
    void levelOfTheLayer_data();
    void levelOfTheLayer();
};

void TestStudioSourcesLevel::levelOfTheLayer_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<bool>("lit");
    QTest::newRow("tone") << 0.5 << true;
    QTest::newRow("silence") << 0.0 << false;
}

void TestStudioSourcesLevel::levelOfTheLayer()
{
    QFETCH(double, amplitude);
    QFETCH(bool, lit);
    testsupport::TempDataDir home;
    const QString sound = home.filePath(QStringLiteral("tone.wav"));
    QVERIFY(testsupport::makeToneWav(sound, 440, 30, amplitude));
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Sound"));
        Source layer;
        layer.kind = int(SourceKind::SoundFile);
        layer.name = QStringLiteral("Tone");
        layer.path = sound;
        layer.visible = true;
        layer.rect = QRectF(0, 0, 1, 1);
        db.addSource(scene, layer);
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    const QString path = home.filePath(QStringLiteral("sources.png"));
    const auto r = testsupport::runProgram(
        QStringLiteral("Tremola"), {QStringLiteral("--sources-screenshot"), path, QStringLiteral("--quit-after"), QStringLiteral("5")},
        home, 60000);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!picture.isNull());
    const int count = litPixels(picture);
    qInfo("%d lit pixels", count);
    if (lit)
        QVERIFY2(count > 40, qPrintable(QString::number(count)));
    else
        QVERIFY2(count < 10, qPrintable(QString::number(count)));
}

QTEST_MAIN(TestStudioSourcesLevel)
#include "tst_studiosourceslevel.moc"
