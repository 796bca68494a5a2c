// The words of on-air graphics read back from what the real studio program
// writes, in English and in Russian: a weather scene's still at 720 and 1080
// lines, the scripted pictures of Breaking news and the first intro, and a
// Program recording of a donation card under a live caption of each design
// that draws its letters as text.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/wordreader.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

namespace {

// One place of a picture where words stand, in fractions of its size, and the ink they are drawn in.
struct Reading
{
    QRectF box;
    QColor ink;
    QString words;
};

enum class Run { WeatherStill, IntroPictures, ProgramRecording };

const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 255, 0);
// The first donation card's accent.
const QColor kEmber(255, 106, 61);
// Late enough for the caption and early enough that the card's light sweep,
// which crosses it again from about 3.3 s to 4.5 s on air, has passed.
constexpr double kFrameSeconds = 4.9;

testsupport::ProgramRun runStudio(const testsupport::TempDataDir &home, const QString &language,
                                  const QStringList &args)
{
    return testsupport::runProgram(QStringLiteral("Tremola"),
                                   QStringList{QStringLiteral("--language"), language} + args, home, 90000);
}

QRect boxIn(const QSize &size, const QRectF &fraction)
{
    return QRectF(fraction.x() * size.width(), fraction.y() * size.height(), fraction.width() * size.width(),
                  fraction.height() * size.height())
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), size));
}

// A weather scene made as the operator makes one, drawn as a still late in its first city.
QImage weatherStill(const testsupport::TempDataDir &home, const QString &language, const QSize &size)
{
    const QString path = home.filePath(QStringLiteral("weather.png"));
    const auto r = runStudio(home, language,
                             {QStringLiteral("--ui-test"), QStringLiteral("weatherscene=Weather@300"),
                              QStringLiteral("--scene-pic"),
                              QStringLiteral("Weather,4000,%1x%2=%3").arg(size.width()).arg(size.height()).arg(path),
                              QStringLiteral("--quit-after"), QStringLiteral("3")});
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    return QImage(path);
}

// The Breaking news picture and the first intro's, one beside the other.
QImage introPictures(const testsupport::TempDataDir &home, const QString &language)
{
    const QString breaking = home.filePath(QStringLiteral("b.png"));
    const QString intro = home.filePath(QStringLiteral("i.png"));
    const auto r = runStudio(home, language,
                             {QStringLiteral("--ui-test"),
                              QStringLiteral("breakingpic=2500,%1@1000;intropic=0,2500,%2@1200").arg(breaking, intro),
                              QStringLiteral("--quit-after"), QStringLiteral("3")});
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    const QImage left(breaking);
    const QImage right(intro);
    if (left.isNull() || right.size() != left.size())
        return {};
    QImage both(left.width() * 2, left.height(), QImage::Format_ARGB32);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    return both;
}

// A donation card on a scene and a live caption in the design, recorded on Program at 1080 lines.
QImage programRecording(const testsupport::TempDataDir &home, const QString &language, int design, const QString &name,
                        const QString &caption)
{
    {
        Database db;
        if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
            return {};
        const qint64 scene = db.addScene(QStringLiteral("Donation"));
        db.addSource(scene, testsupport::solidLayer(QColor(32, 48, 64)));
        Source gfx;
        gfx.kind = int(SourceKind::Gfx);
        gfx.name = QStringLiteral("GFX");
        gfx.path = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("style"), 2000},
                                                               {QStringLiteral("t1"), name},
                                                               {QStringLiteral("t2"), QStringLiteral("$10")}})
                                         .toJson(QJsonDocument::Compact));
        gfx.text = QStringLiteral("0.05;0.93");
        db.addSource(scene, gfx);
        db.setSetting(QStringLiteral("output/height"), 1080);
        db.setSetting(QStringLiteral("captions/settings"),
                      QString::fromUtf8(
                          QJsonDocument(QJsonObject{{QStringLiteral("style"),
                                                     QStringLiteral("sub|%1|8|bottom|10|#00ff00").arg(design)}})
                              .toJson(QJsonDocument::Compact)));
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    // Run well past the frame looked at: on a busy machine the recording
    // begins late, and a file ending before kFrameSeconds has no such frame.
    const auto r = runStudio(home, language,
                             {QStringLiteral("--test-record"), QStringLiteral("program"),
                              QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                              QStringLiteral("0"), QStringLiteral("--quit-after"), QStringLiteral("10"),
                              QStringLiteral("--ui-test"), QStringLiteral("captionsline=%1@1000").arg(caption)});
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    return files.isEmpty() ? QImage() : testsupport::frameAt(QDir(folder).filePath(files.first()), kFrameSeconds);
}

} // namespace

Q_DECLARE_METATYPE(QList<Reading>)

class TestStudioOnAirWords : public QObject
{
    Q_OBJECT
private slots:
    void wordsRead_data();
    void wordsRead();
};

void TestStudioOnAirWords::wordsRead_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("design");
    QTest::addColumn<QStringList>("texts"); // what the run puts on the picture
    QTest::addColumn<QList<Reading>>("readings");

    struct Words
    {
        const char *code;
        QString city;
        QString breaking;
        QString intro;
        QString name;
        QString caption;
    };
    const QList<Words> languages{
        {"en", QStringLiteral("Yerevan"), QStringLiteral("BREAKING NEWS"), QStringLiteral("We are live"),
         QStringLiteral("Ann"), QStringLiteral("Good evening friends")},
        {"ru", QStringLiteral("Ереван"), QStringLiteral("СРОЧНЫЕ НОВОСТИ"), QStringLiteral("Мы в прямом эфире"),
         QStringLiteral("Ани"), QStringLiteral("Добрый вечер друзья")},
    };
    for (const Words &w : languages) {
        const QString code = QLatin1String(w.code);
        for (const QSize &size : {QSize(1280, 720), QSize(1920, 1080)})
            QTest::newRow(qPrintable(QStringLiteral("weather %1p %2").arg(size.height()).arg(code)))
                << int(Run::WeatherStill) << code << size << 0 << QStringList()
                << QList<Reading>{{QRectF(0.03, 0.15, 0.5, 0.115), kWhite, w.city},
                                  {QRectF(0.2, 0.31, 0.32, 0.2), kWhite, QStringLiteral("24")}};
        // Breaking news on the left half, the first intro on the right.
        QTest::newRow(qPrintable(QStringLiteral("intros 720p %1").arg(code)))
            << int(Run::IntroPictures) << code << QSize(2560, 720) << 0 << QStringList()
            << QList<Reading>{{QRectF(0.05, 0.39, 0.4, 0.18), kWhite, w.breaking},
                              {QRectF(0.5, 0, 0.5, 1), kWhite, w.intro}};
        for (const int design : {0, 1, 3})
            QTest::newRow(qPrintable(QStringLiteral("donation and caption %1 1080p %2").arg(design).arg(code)))
                << int(Run::ProgramRecording) << code << QSize(1920, 1080) << design << QStringList{w.name, w.caption}
                << QList<Reading>{{QRectF(0.33, 0.09, 0.34, 0.13), kEmber, QStringLiteral("10")},
                                  {QRectF(0, 0.55, 1, 0.45), kGreen, w.caption}};
    }
}

void TestStudioOnAirWords::wordsRead()
{
    QFETCH(int, run);
    QFETCH(QString, language);
    QFETCH(QSize, size);
    QFETCH(int, design);
    QFETCH(QStringList, texts);
    QFETCH(QList<Reading>, readings);
    testsupport::TempDataDir home;
    QImage picture;
    switch (Run(run)) {
    case Run::WeatherStill:
        picture = weatherStill(home, language, size);
        break;
    case Run::IntroPictures:
        picture = introPictures(home, language);
        break;
    case Run::ProgramRecording:
        picture = programRecording(home, language, design, texts.value(0), texts.value(1));
        break;
    }
    QCOMPARE(picture.size(), size);
    const QString ocr = language == QLatin1String("ru") ? QStringLiteral("rus") : QStringLiteral("eng");
    for (const Reading &r : readings) {
        const QString read = testsupport::readInk(picture, boxIn(size, r.box), r.ink, ocr);
        QVERIFY2(testsupport::readsAs(read, r.words),
                 qPrintable(QStringLiteral("read \"%1\" where \"%2\" stands").arg(read, r.words)));
    }
}

QTEST_MAIN(TestStudioOnAirWords)
#include "tst_studioonairwords.moc"
