// Content added from the command line of the real studio program: a dropped
// file joins the selected scene, and a logo with a look shows in a
// recording of Program.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Leaves a data folder with one scene holding one red layer, the base both tests count and compare
// against. The Database is local, so it is gone before the studio program starts on the same
// folder.
void makeStudio(const QString &folder)
{
    Database db;
    QVERIFY(db.open(folder, nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.setSetting(QStringLiteral("output/height"), 360);
}

testsupport::ProgramRun runStudio(const testsupport::TempDataDir &home, const QStringList &args)
{
    return testsupport::runProgram(QStringLiteral("Tremola"), args, home, 90000);
}

} // namespace

class TestStudioContent : public QObject
{
    Q_OBJECT
private slots:
    void droppedFile_data();
    void droppedFile();
    void logoAndLookOnProgram();
};

void TestStudioContent::droppedFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("added");
    // "added" counts the sources beyond the red layer makeStudio put there, so the video row
    // expects two in the scene and the PDF row still one.
    QTest::newRow("a video") << "Opening Clip.mp4" << 1;
    QTest::newRow("a PDF") << "notes.pdf" << 0;
}

void TestStudioContent::droppedFile()
{
    QFETCH(QString, file);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")));
    const QString path = home.filePath(file);
    // The video has to be a real one, made by makeVideo. The PDF row needs no more than a header
    // line, as that file is expected to add nothing.
    if (file.endsWith(QLatin1String(".mp4"))) {
        QString why;
        QVERIFY2(testsupport::makeVideo(path, testsupport::VideoSpec{}, &why), qPrintable(why));
    } else {
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
    }
    // The program ends by itself through --quit-after, and runStudio returns only then, so the
    // database below is read after the program's last write.
    const auto r =
        runStudio(home, {QStringLiteral("--drop-file"), path, QStringLiteral("--quit-after"), QStringLiteral("2")});
    QCOMPARE(r.code, 0);
    Database db;
    QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
    const QList<Source> sources = db.loadScenes().first().sources;
    QFETCH(int, added);
    QCOMPARE(sources.size(), 1 + added);
    // With nothing added the last source is the red layer, and the comparisons below would be made
    // on it.
    if (added == 0)
        return;
    const Source &s = sources.last();
    QCOMPARE(s.kind, int(SourceKind::VideoFile));
    QCOMPARE(s.name, QStringLiteral("Opening Clip"));
    // The layer plays the dropped file where it lies; the logo in the other test is copied
    // instead.
    QCOMPARE(s.path, path);
    QCOMPARE(s.rect, QRectF(0, 0, 1, 1));
}

void TestStudioContent::logoAndLookOnProgram()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")));
    // A 2:1 blue logo: 0.14 wide, 0.14 × 16 ÷ 9 ÷ 2 high.
    const QString logo = home.filePath(QStringLiteral("Station Logo.png"));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(logo));
    const QString folder = home.subdir(QStringLiteral("rec"));
    // The look and the logo are asked for in one run, so the recording can show that the look
    // changes the scene and leaves the logo's blue alone.
    const auto r =
        runStudio(home,
                  {QStringLiteral("--add-logo"), logo, QStringLiteral("--effects-preset"),
                   QStringLiteral("Black & White"), QStringLiteral("--test-record"), QStringLiteral("program"),
                   QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"), QStringLiteral("0"),
                   QStringLiteral("--quit-after"), QStringLiteral("4")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(folder).filePath(files.first());

    // On the 640 × 360 canvas the logo covers x 537.6-627.2, y 12.8-57.6.
    const QList<QColor> inLogo = testsupport::pixelTrack(file, QPoint(582, 35));
    const QList<QColor> scene = testsupport::pixelTrack(file, QPoint(320, 180));
    // This point is 8.4 pixels under the logo's lower edge (66 - 57.6) and the next one 9.6 left
    // of its left edge (537.6 - 528). A logo drawn too tall or too wide would turn one of them
    // blue.
    const QList<QColor> below = testsupport::pixelTrack(file, QPoint(582, 66));
    const QList<QColor> left = testsupport::pixelTrack(file, QPoint(528, 35));
    // The last picture of each track is the one judged, so there must be pictures at all and
    // enough of them for logo and look to have settled.
    QVERIFY(inLogo.size() > 60);
    QVERIFY2(testsupport::colorsNear(inLogo.last(), Qt::blue, 40), qPrintable(inLogo.last().name()));
    // The look greys the red scene, and the logo ends where its aspect says.
    for (const QColor &c : {scene.last(), below.last(), left.last()}) {
        // Grey means neighbouring channels less than 24 apart: plain red (255, 0, 0) fails by 255.
        // The range on the next line then rules out black and white.
        QVERIFY2(std::abs(c.red() - c.green()) < 24 && std::abs(c.green() - c.blue()) < 24, qPrintable(c.name()));
        QVERIFY2(c.red() > 40 && c.red() < 200, qPrintable(c.name()));
    }

    // The picture was copied into the media folder and kept among the overlay sources.
    Database db;
    QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
    // The setting holds JSON text. A missing or malformed one gives an empty array, so the size
    // check fails before first() is called.
    const QJsonArray overlays =
        QJsonDocument::fromJson(db.setting(QStringLiteral("overlay/sources")).toString().toUtf8()).array();
    QCOMPARE(overlays.size(), 1);
    const QString kept = overlays.first().toObject().value(QStringLiteral("path")).toString();
    QVERIFY2(kept.startsWith(db.mediaFolder()) && QFile::exists(kept), qPrintable(kept));
}

QTEST_MAIN(TestStudioContent)
#include "tst_studiocontent.moc"
