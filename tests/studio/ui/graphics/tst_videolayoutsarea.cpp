// The video layouts on their own: a test database, an engine that never
// starts, the layout keys' panel and a bare window in place of the studio.
#include "studio/ui/graphics/videolayoutsarea.h"

#include "studio/ui/graphics/layouteditor.h"
#include "studio/ui/widgets/videolayoutpanel.h"
#include "tests/support/studioareaservices.h"
#include "tests/support/studiolayers.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

// Drives the video layouts area through its host functions, its panel and the database. A test
// first writes settings into db, then calls make(), which builds the area, loads the settings and
// shows them on the panel. After that it changes layouts through the area or by emitting the
// panel's signals, and reads the outcome from the area, the panel, the stored settings or the
// composed picture. Settings that should count as stored from an earlier run must be written
// before make().
struct Area : testsupport::StudioAreaServices
{
    // Declared before the area, as are the scenes, so both outlive it: the area keeps a pointer to
    // the panel and the host functions reach into this struct.
    VideoLayoutPanel panel;
    QList<Scene> scenes;
    std::unique_ptr<VideoLayoutsArea> area;
    // Counts the calls of refreshInputs, so a test can tell that a layout choice asked for the
    // inputs once.
    int inputs = 0;
    QList<QWidget *> opened;

    void make()
    {
        VideoLayoutsArea::Host host;
        // The return type is spelled out because a lambda would otherwise return a copy of the
        // list instead of a reference to the member.
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.secondSceneId = [] { return qint64(0); };
        host.videoSceneId = [](int) { return qint64(0); };
        host.refreshInputs = [this] { ++inputs; };
        host.openFile = [](const QString &, const QString &) { return QString(); };
        host.openToolWindow = [this](QWidget *window) { opened << window; };
        area = std::make_unique<VideoLayoutsArea>(VideoLayoutsArea::Services{&window, &context, &db, &engine},
                                                  std::move(host));
        // The panel is attached before the stored values are loaded and shown, so they have keys
        // to appear on.
        area->setPanel(&panel);
        area->load(db);
        area->showStored();
        area->refreshLayoutPanel();
    }

    // Program blue, the second picture green, after the layout's change has run.
    QImage program()
    {
        const auto scene = [](qint64 id, const QColor &color) {
            Scene s;
            s.id = id;
            s.sources = {testsupport::solidLayer(color)};
            return s;
        };
        // The two colours tell the pictures apart in the result: blue is the program's scene,
        // green the one in lane 1.
        engine.programCompositor.setScene(scene(1, Qt::blue));
        engine.setLaneScene(1, scene(2, Qt::green));
        // Runs the layout's clock from 0 to 2000 in 51 steps of 40, then composes at the time of
        // the last step, so the picture shows the finished change and not a moment within it.
        for (qint64 now = 0; now <= 2000; now += 40)
            engine.stepLayout(now);
        return engine.compose(QSize(64, 36), 2000, std::nullopt, 0, true);
    }

    // How many pixels of the BG key are the colour.
    int backgroundKeyPixels(const QColor &color)
    {
        auto *key = panel.findChild<BackgroundKey *>();
        // With -1 a missing key fails both kinds of check, "more than 20" and "exactly 0".
        if (!key)
            return -1;
        // A fixed size keeps the pixel counts comparable between tests, whatever size the panel
        // would give the key.
        key->resize(64, 48);
        const QImage shown = key->grab().toImage();
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += QColor(shown.pixel(x, y)) == color;
        return n;
    }
};

// Reads a pixel by fractions of the width and height: 0.25 and 0.5 of a 64 x 36 picture give pixel
// 16, 18. Both must stay below 1, since 1.0 would lie just outside the picture.
QColor at(const QImage &picture, double x, double y)
{
    return picture.pixelColor(int(x * picture.width()), int(y * picture.height()));
}

} // namespace

class TestVideoLayoutsArea : public QObject
{
    Q_OBJECT
private slots:
    void storedValuesShownOnTheKeys();
    void storedChoiceOnAirAtStart_data();
    void storedChoiceOnAirAtStart();
    void storedBackgroundVideoOnTheKey_data();
    void storedBackgroundVideoOnTheKey();
    void placesShownOnTheKeys();
    void keysChooseAndStore();
    void blackTickedWhileTheBackgroundIsBlack();
    void shapeStoredAndRemoved();
};

// Stored values are checked on loading. The layout number 40 comes out as 13, and "1,1,2,3" names
// place 1 twice, so layout 5 falls back to the identity places.
void TestVideoLayoutsArea::storedValuesShownOnTheKeys()
{
    Area a;
    a.db.setSetting(QStringLiteral("layout/video"), 40);
    a.db.setSetting(QStringLiteral("layout/places4"), QStringLiteral("1,0,3,2"));
    a.db.setSetting(QStringLiteral("layout/places5"), QStringLiteral("1,1,2,3")); // not four different places
    a.db.setSetting(QStringLiteral("layout/backgroundVideoColor"), QStringLiteral("#102030"));
    a.make();
    QCOMPARE(a.area->videoLayout(), 13);
    QCOMPARE(a.panel.currentLayout(), 13);
    QCOMPARE(a.area->layoutPlaces(4), (VideoLayout::Places{1, 0, 3, 2}));
    QCOMPARE(a.panel.places(4), (VideoLayout::Places{1, 0, 3, 2}));
    QCOMPARE(a.area->layoutPlaces(5), VideoLayout::kIdentityPlaces);
    // No background colour was stored, so this is the default.
    QCOMPARE(a.area->layoutBackgroundColor(), QColor(Qt::black));
    QCOMPARE(a.area->layoutBackgroundVideoColor(), QColor(QStringLiteral("#102030")));
}

// The places "1,0,2,3" swap the first two pictures, so green stands on the left. An empty text
// keeps them as they are, with blue on the left.
void TestVideoLayoutsArea::storedChoiceOnAirAtStart_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("places");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::newRow("a colour, the pictures swapped") << false << "1,0,2,3" << QColor(Qt::green) << QColor(Qt::blue);
    QTest::newRow("a picture, the pictures in their places") << true << "" << QColor(Qt::blue) << QColor(Qt::green);
}

// Layouts are numbered from 0, so the stored 1 is the second layout. Both rows expect a red
// background, once from a colour and once from a picture file.
void TestVideoLayoutsArea::storedChoiceOnAirAtStart()
{
    QFETCH(bool, picture);
    QFETCH(QString, places);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    Area a;
    // Layout 2 puts the two pictures side by side across the middle half, the background above and below.
    a.db.setSetting(QStringLiteral("layout/video"), 1);
    a.db.setSetting(QStringLiteral("layout/places1"), places);
    if (picture) {
        const QString file = a.dir.filePath(QStringLiteral("red.png"));
        QImage red(32, 18, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(file));
        a.db.setSetting(QStringLiteral("layout/backgroundFile"), file);
    } else {
        a.db.setSetting(QStringLiteral("layout/backgroundColor"), QStringLiteral("#ff0000"));
    }
    a.make();
    const QImage program = a.program();
    // Samples above and below the pictures at 0.1 and 0.9 of the height, then the middle of each
    // picture.
    QCOMPARE(at(program, 0.5, 0.1), QColor(Qt::red));
    QCOMPARE(at(program, 0.5, 0.9), QColor(Qt::red));
    QCOMPARE(at(program, 0.25, 0.5), left);
    QCOMPARE(at(program, 0.75, 0.5), right);
    // The keys show what is on air.
    QCOMPARE(a.panel.currentLayout(), 1);
    QCOMPARE(a.panel.places(1), a.area->layoutPlaces(1));
    QVERIFY(a.backgroundKeyPixels(Qt::red) > 20);
}

void TestVideoLayoutsArea::storedBackgroundVideoOnTheKey_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("a video found: its colour") << "mine.mp4" << QColor(Qt::green);
    QTest::newRow("a video gone: dropped, the colour") << "gone.mp4" << QColor(Qt::red);
}

// The key shows the colour stored for the video as long as its file exists, otherwise the plain
// background colour. The two are green and red, so they cannot be mistaken for each other.
void TestVideoLayoutsArea::storedBackgroundVideoOnTheKey()
{
    QFETCH(QString, video);
    QFETCH(QColor, shown);
    Area a;
    const QString folder = a.dir.subdir(QStringLiteral("backgrounds"));
    a.context.setBackgroundsFolder(folder);
    QFile mine(QDir(folder).filePath(QStringLiteral("mine.mp4")));
    // Opening for writing creates an empty file. Its existence is enough, since the green comes
    // from the setting and not from a frame.
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    a.db.setSetting(QStringLiteral("layout/backgroundColor"), QStringLiteral("#ff0000"));
    a.db.setSetting(QStringLiteral("layout/backgroundVideo"), video);
    a.db.setSetting(QStringLiteral("layout/backgroundVideoColor"), QStringLiteral("#00ff00"));
    a.make();
    const bool found = shown == QColor(Qt::green);
    QCOMPARE(a.area->layoutBackgroundVideo(), found ? video : QString());
    // The inputs open the video the engine reads.
    QCOMPARE(a.area->backgroundVideoSource(),
             found ? QStringLiteral("video:") + QDir(folder).filePath(video) : QString());
    // A video that is gone is also removed from the settings, not just ignored for this run.
    QCOMPARE(a.db.setting(QStringLiteral("layout/backgroundVideo")).toString(), found ? video : QString());
    QVERIFY(a.backgroundKeyPixels(shown) > 20);
    // The other colour must be wholly absent, so the key cannot pass by showing both.
    QCOMPARE(a.backgroundKeyPixels(found ? QColor(Qt::red) : QColor(Qt::green)), 0);
}

void TestVideoLayoutsArea::placesShownOnTheKeys()
{
    Area a;
    a.make();
    // Swaps the first and third place of a layout that is not in use; the panel must show it all
    // the same.
    a.area->setLayoutPlaces(3, {2, 1, 0, 3});
    QCOMPARE(a.panel.places(3), (VideoLayout::Places{2, 1, 0, 3}));
    // Places of a layout not on air are kept for it; on air they move the pictures.
    a.area->setVideoLayout(1, false);
    a.area->setLayoutPlaces(1, {1, 0, 2, 3});
    QCOMPARE(a.panel.places(1), (VideoLayout::Places{1, 0, 2, 3}));
    const QImage program = a.program();
    QCOMPARE(at(program, 0.25, 0.5), QColor(Qt::green));
    QCOMPARE(at(program, 0.75, 0.5), QColor(Qt::blue));
}

// Emits the panel's signals directly, as its keys would, and checks that each choice takes effect
// and is stored.
void TestVideoLayoutsArea::keysChooseAndStore()
{
    Area a;
    a.make();
    emit a.panel.layoutChosen(3);
    QCOMPARE(a.area->videoLayout(), 3);
    QCOMPARE(a.db.setting(QStringLiteral("layout/video")).toInt(), 3);
    QCOMPARE(a.inputs, 1);
    emit a.panel.placesChosen(3, {2, 1, 0, 3});
    QCOMPARE(a.db.setting(QStringLiteral("layout/places3")).toString(), QStringLiteral("2,1,0,3"));
    // A cancelled colour changes and stores nothing; a chosen one is stored with the rest.
    QColor answer;
    a.area->setColorAsker([&](const QString &, const QColor &) { return answer; });
    emit a.panel.colorBackgroundWanted();
    // An invalid QVariant means the setting was never written, which is stricter than an empty
    // value.
    QCOMPARE(a.db.setting(QStringLiteral("layout/backgroundColor")), QVariant());
    answer = QColor(QStringLiteral("#2040c0"));
    emit a.panel.colorBackgroundWanted();
    QCOMPARE(a.db.setting(QStringLiteral("layout/backgroundColor")).toString(), QStringLiteral("#2040c0"));
    QCOMPARE(a.db.setting(QStringLiteral("layout/backgroundFile")).toString(), QString());
    // Asking for layout 0 opens the editor on layout 1, although 3 is in use at this point.
    emit a.panel.shapeEditWanted(0);
    QVERIFY(a.area->layoutEditor());
    QCOMPARE(a.area->layoutEditor()->layout(), 1);
    QCOMPARE(a.opened, QList<QWidget *>{a.area->layoutEditor()});
}

// "Black" is ticked while the background is plain black, and only then.
void TestVideoLayoutsArea::blackTickedWhileTheBackgroundIsBlack()
{
    Area a;
    a.make();
    // Found by its text, so renaming the menu entry makes the QVERIFY below fail.
    QAction *black = nullptr;
    for (QAction *entry : a.panel.backgroundMenu()->actions())
        if (entry->text() == QLatin1String("Black"))
            black = entry;
    QVERIFY(black);
    QVERIFY(black->isChecked());
    a.area->setColorAsker([](const QString &, const QColor &) { return QColor(QStringLiteral("#2040c0")); });
    emit a.panel.colorBackgroundWanted();
    QVERIFY(!black->isChecked());
    // Triggers the entry as a click would, which must restore the colour, the tick and the picture
    // on the key together.
    black->trigger();
    QCOMPARE(a.area->layoutBackgroundColor(), QColor(Qt::black));
    QVERIFY(black->isChecked());
    QVERIFY(a.backgroundKeyPixels(QColor(QStringLiteral("#2040c0"))) == 0);
}

// Starts from the built-in frame of layout 2 and changes only its entrance, so the value 5 shows
// that the stored shape is the one used.
void TestVideoLayoutsArea::shapeStoredAndRemoved()
{
    Area a;
    a.make();
    VideoLayout::Frame shape = videoLayoutFrames(2);
    shape.entrance = 5;
    a.area->applyLayoutShape(2, &shape);
    QCOMPARE(videoLayoutFrames(2, a.area->layoutShapes()).entrance, 5);
    // Reads the setting anew at each call, so the same check works before and after the removal.
    const auto stored = [&] {
        return QJsonDocument::fromJson(a.db.setting(QStringLiteral("layout/shapes")).toString().toUtf8()).object();
    };
    QVERIFY(stored().contains(QStringLiteral("2")));
    // A null shape removes the layout's own one. It was the only one stored, so the whole JSON
    // object ends up empty.
    a.area->applyLayoutShape(2, nullptr);
    QVERIFY(!a.area->layoutShapes().shapes[2].has_value());
    QVERIFY(stored().isEmpty());
}

QTEST_MAIN(TestVideoLayoutsArea)
#include "tst_videolayoutsarea.moc"
