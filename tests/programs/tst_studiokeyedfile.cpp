// The studio program run unattended on a red scene (or a picture) under a
// video file with a green background, keyed by its layer's key: the recording
// shows the background through the key colour and the foreground elsewhere,
// the key's crops cutting it. A drawn set keeps its still parts still. Also
// the sources window's pictures written by the command line.
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/virtualset.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
const QColor kScreen(0, 177, 64);
// The foreground: a white box over the middle 30-90 % of the width.
const QRect kBox(kWidth * 3 / 10, kHeight / 4, kWidth * 6 / 10, kHeight / 2);

QImage keyedPicture(int)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(kScreen);
    QPainter p(&picture);
    p.fillRect(kBox, Qt::white);
    return picture;
}

// The picture under the key: blue on the left half, yellow on the right.
QImage backgroundPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, kWidth / 2, kHeight), Qt::blue);
    return picture;
}

// An empty background path keys over a red layer, otherwise over that picture.
void makeStudio(const QString &folder, const QString &video, int cropRight, const QString &background = {})
{
    Database db;
    QVERIFY(db.open(folder, nullptr));
    const qint64 scene = db.addScene(QStringLiteral("Red"));
    Source under;
    under.kind = int(background.isEmpty() ? SourceKind::SolidColor : SourceKind::Image);
    under.name = QStringLiteral("Under");
    under.color = Qt::red;
    under.path = background;
    db.addSource(scene, under);
    ColorKey key;
    key.enabled = true;
    key.color = kScreen;
    key.cropRight = cropRight;
    Source clip;
    clip.kind = int(SourceKind::VideoFile);
    clip.name = QStringLiteral("Presenter");
    clip.path = video;
    clip.text = ColorKey::toString(key);
    db.addSource(scene, clip);
    db.setSetting(QStringLiteral("output/height"), kHeight);
}

QString recordProgram(const testsupport::TempDataDir &home, int seconds)
{
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto r =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--test-record"), QStringLiteral("program"),
                                 QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                 QStringLiteral("0"), QStringLiteral("--quit-after"), QString::number(seconds)},
                                home, 90000);
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

} // namespace

class TestStudioKeyedFile : public QObject
{
    Q_OBJECT
private slots:
    void keyedOverRed_data();
    void keyedOverRed();
    void drawnSetStaysStill_data();
    void drawnSetStaysStill();
    void sourcesPagesWritten();
    void pickTransitionStored_data();
    void pickTransitionStored();
};

void TestStudioKeyedFile::keyedOverRed_data()
{
    QTest::addColumn<int>("cropRight");
    QTest::addColumn<bool>("overPicture");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QColor>>("colours");
    // Left of the box: the screen keyed away; in the box: the foreground.
    const QPoint screen(kWidth / 10, kHeight / 2);
    const QPoint middle(kWidth / 2, kHeight / 2);
    const QPoint boxRight(kWidth * 85 / 100, kHeight / 2);
    QTest::newRow("whole picture keyed") << 0 << false << QList<QPoint>{screen, middle, boxRight}
                                         << QList<QColor>{Qt::red, Qt::white, Qt::white};
    // A quarter cut off the right: the box's right end is cut away too.
    QTest::newRow("right quarter cut") << 25 << false << QList<QPoint>{screen, middle, boxRight}
                                       << QList<QColor>{Qt::red, Qt::white, Qt::red};
    // Over a picture, each side of it shows where the key lets it through.
    QTest::newRow("over a picture, right quarter cut")
        << 25 << true << QList<QPoint>{screen, middle, boxRight} << QList<QColor>{Qt::blue, Qt::white, Qt::yellow};
}

void TestStudioKeyedFile::keyedOverRed()
{
    QFETCH(int, cropRight);
    QFETCH(bool, overPicture);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colours);
    testsupport::TempDataDir home;
    const QString video = home.filePath(QStringLiteral("presenter.mp4"));
    testsupport::VideoSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = 12 * spec.fps;
    spec.painter = keyedPicture;
    QString why;
    QVERIFY2(testsupport::makeVideo(video, spec, &why), qPrintable(why));
    QString background;
    if (overPicture) {
        background = home.filePath(QStringLiteral("under.png"));
        QVERIFY2(testsupport::makePicture(background, backgroundPicture(), &why), qPrintable(why));
    }
    makeStudio(home.subdir(QStringLiteral("data")), video, cropRight, background);
    const QString file = recordProgram(home, 6);
    QVERIFY(!file.isEmpty());
    for (int i = 0; i < points.size(); ++i) {
        const QList<QColor> track = testsupport::pixelTrack(file, points[i]);
        QVERIFY2(track.size() > 60, qPrintable(QString::number(track.size())));
        // Once the file plays, every frame to the end holds the colour.
        const QList<QColor> late = track.mid(track.size() / 2);
        for (const QColor &c : late)
            QVERIFY2(testsupport::colorsNear(c, colours[i], 16),
                     qPrintable(QStringLiteral("(%1,%2): %3, not %4")
                                    .arg(points[i].x())
                                    .arg(points[i].y())
                                    .arg(c.name(), colours[i].name())));
    }
}

void TestStudioKeyedFile::drawnSetStaysStill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isDefault");
    VirtualSet weather = VirtualSet::preset(1);
    weather.beams = false;
    QTest::newRow("empty text: the default set") << QString() << true;
    QTest::newRow("unreadable text: the default set") << QStringLiteral("{not a set") << true;
    QTest::newRow("weather wall without beams") << weather.toJson() << false;
}

namespace {

// Points of the set's picture that stay the same at every moment, away from
// edges (a 5 x 5 patch within 3 levels) so the encoder's blur does not reach them.
QList<QPoint> stillPoints(const VirtualSet &set, QImage *reference)
{
    QList<QImage> moments;
    for (qint64 ms : {0, 700, 1900, 3100, 4300}) {
        QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        QPainter p(&picture);
        set.paint(&p, QRectF(0, 0, kWidth, kHeight), ms);
        p.end();
        moments.append(picture.convertToFormat(QImage::Format_RGB32));
    }
    *reference = moments.first();
    QList<QPoint> points;
    for (int y = 20; y < kHeight - 20; y += 20)
        for (int x = 20; x < kWidth - 20; x += 20) {
            const QRgb c = reference->pixel(x, y);
            bool still = true;
            for (int dy = -2; dy <= 2 && still; ++dy)
                for (int dx = -2; dx <= 2 && still; ++dx)
                    for (const QImage &m : std::as_const(moments))
                        still = still && m.pixel(x + dx, y + dy) == reference->pixel(x + dx, y + dy)
                                && testsupport::colorsNear(QColor(m.pixel(x + dx, y + dy)), QColor(c), 3);
            if (still)
                points.append(QPoint(x, y));
        }
    // A spread of at most 12 of them keeps the frame reads short.
    QList<QPoint> spread;
    const qsizetype step = std::max<qsizetype>(1, points.size() / 12);
    for (qsizetype i = 0; i < points.size() && spread.size() < 12; i += step)
        spread.append(points[i]);
    return spread;
}

} // namespace

void TestStudioKeyedFile::drawnSetStaysStill()
{
    QFETCH(QString, text);
    QFETCH(bool, isDefault);
    const VirtualSet set = VirtualSet::fromJson(text);
    QCOMPARE(set == VirtualSet::defaultSet(), isDefault);
    QImage reference;
    const QList<QPoint> points = stillPoints(set, &reference);
    QVERIFY2(points.size() >= 8, qPrintable(QString::number(points.size())));

    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Set"));
        Source layer;
        layer.kind = int(SourceKind::VirtualStudio);
        layer.name = QStringLiteral("Set");
        layer.path = text;
        db.addSource(scene, layer);
        db.setSetting(QStringLiteral("output/height"), kHeight);
    }
    const QString file = recordProgram(home, 5);
    QVERIFY(!file.isEmpty());
    for (const QPoint &at : points) {
        const QList<QColor> track = testsupport::pixelTrack(file, at);
        QVERIFY2(track.size() > 60, qPrintable(QString::number(track.size())));
        const QColor drawn = reference.pixelColor(at);
        const QColor first = track[30];
        // From the second second on: the drawn set's colour, the same in every frame.
        for (qsizetype i = 30; i < track.size(); ++i) {
            const QString where = QStringLiteral("(%1,%2) frame %3: %4").arg(at.x()).arg(at.y()).arg(i).arg(track[i].name());
            QVERIFY2(testsupport::colorsNear(track[i], drawn, 24), qPrintable(where + QStringLiteral(", drawn ") + drawn.name()));
            QVERIFY2(testsupport::colorsNear(track[i], first, 6), qPrintable(where + QStringLiteral(", first ") + first.name()));
        }
    }
}

void TestStudioKeyedFile::sourcesPagesWritten()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), home.filePath(QStringLiteral("missing.mp4")), 0);
    const QString path = home.filePath(QStringLiteral("sources.png"));
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"),
                                           {QStringLiteral("--sources-screenshot"), path,
                                            QStringLiteral("--quit-after"), QStringLiteral("2")},
                                           home, 60000);
    QCOMPARE(r.code, 0);
    QStringList written{path};
    for (int page : {0, 1, 3, 4, 5, 6})
        written.append(home.filePath(QStringLiteral("sources.page%1.png").arg(page)));
    QList<QByteArray> pictures;
    for (const QString &file : std::as_const(written)) {
        const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!picture.isNull(), qPrintable(file));
        QVERIFY(picture.width() > 300 && picture.height() > 200);
        pictures.append(QByteArray(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes()));
    }
    // The path and page 0 are the General page; the Browser page (4), which
    // a video file does not offer, shows it too; the others are their own.
    QCOMPARE(pictures[0], pictures[1]);
    QCOMPARE(pictures[4], pictures[1]);
    const QList<int> own{1, 2, 3, 5, 6};
    for (int a : own)
        for (int b : own)
            if (a < b)
                QVERIFY2(pictures[a] != pictures[b], qPrintable(written[a] + QStringLiteral(" = ") + written[b]));

    // A folder that cannot take the file ends the run with 1.
    const auto bad = testsupport::runProgram(QStringLiteral("Tremola"),
                                             {QStringLiteral("--sources-screenshot"),
                                              home.filePath(QStringLiteral("no/such/folder/s.png")),
                                              QStringLiteral("--quit-after"), QStringLiteral("2")},
                                             home, 60000);
    QCOMPARE(bad.code, 1);
}

void TestStudioKeyedFile::pickTransitionStored_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("ms");
    QTest::newRow("style and length") << "6:2000" << 6 << 2000;
    QTest::newRow("length missing") << "4" << 4 << 1000;
}

void TestStudioKeyedFile::pickTransitionStored()
{
    QFETCH(QString, value);
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    makeStudio(data, home.filePath(QStringLiteral("missing.mp4")), 0);
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"),
                                           {QStringLiteral("--pick-transition"), value, QStringLiteral("--quit-after"),
                                            QStringLiteral("2")},
                                           home, 60000);
    QCOMPARE(r.code, 0);
    Database db;
    QVERIFY(db.open(data, nullptr));
    QTEST(db.setting(QStringLiteral("transition/style")).toInt(), "style");
    QTEST(db.setting(QStringLiteral("transition/libraryMs")).toInt(), "ms");
}

QTEST_MAIN(TestStudioKeyedFile)
#include "tst_studiokeyedfile.moc"
