// Screen 2's scene grid: tiles, their layout and their buttons.
#include "studio/ui/scenes/scenegrid.h"
#include "studio/ui/widgets/scenethumbnail.h"

#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks the grid's tile sizes and positions, what a press on a tile asks for, and the path of
// pictures to the tiles. Names and the Program and Preview rows go in through setScenes, after
// which the tiles are read back by row. Requests come out as grid signals carrying that row. The
// picture tests render a tile into an image and compare its pixels.
QStringList names(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out.append(QStringLiteral("S%1").arg(i));
    return out;
}

} // namespace

class TestSceneGrid : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void fewerScenesDeleteTiles();
    void tileButtons_data();
    void tileButtons();
    void tallyAndPictures();
    void picturesAtTheTileSizeDrawnUnscaled();
};

void TestSceneGrid::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scenes");
    QTest::addColumn<QRect>("last");
    // Wide: one row of four, (1600 - 18) / 4 = 395 wide, 222 high.
    QTest::newRow("wide") << QSize(1600, 300) << 4 << QRect(3 * 401, 0, 395, 222);
    // Square: two rows of two; by height (800 - 6) / 2 * 16 / 9 = 705, by width 397.
    QTest::newRow("square") << QSize(800, 800) << 4 << QRect(403, 229, 397, 223);
}

void TestSceneGrid::layout()
{
    QFETCH(QSize, size);
    QFETCH(int, scenes);
    QFETCH(QRect, last);
    SceneGrid grid;
    grid.resize(size);
    grid.setScenes(names(scenes), 0, 1);
    QCOMPARE(grid.tiles().size(), scenes);
    QCOMPARE(grid.tiles().last()->geometry(), last);
    // The tiles start at the top left corner and are not centred: in the wide case the spare 300 -
    // 222 = 78 pixels stay below them.
    QCOMPARE(grid.tiles().first()->pos(), QPoint(0, 0));
}

void TestSceneGrid::fewerScenesDeleteTiles()
{
    SceneGrid grid;
    grid.resize(1200, 700);
    grid.setScenes(names(9), -1, -1);
    const int small = grid.tiles().first()->width();
    // Index 4 is the first tile that four scenes no longer need. The pointer turns null only if
    // the tile is really deleted, not just hidden.
    QPointer<SceneThumbnail> fifth = grid.tiles()[4];
    grid.setScenes(names(4), -1, -1);
    QVERIFY(fifth.isNull());
    QCOMPARE(grid.tiles().size(), 4);
    QVERIFY(grid.tiles().first()->width() > small);
    // A picture for a tile that is gone is dropped.
    grid.setTilePicture(7, QImage(16, 9, QImage::Format_RGB32));
    // Rows outside the grid, here 7 and -1, must be ignored; the test passes by getting through
    // both calls.
    grid.setLevel(-1, 1.0f);
}

void TestSceneGrid::tileButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("previews");
    QTest::addColumn<int>("programs");
    QTest::newRow("pvw") << "pvw" << 1 << 0;
    QTest::newRow("pgm") << "pgm" << 0 << 1;
    QTest::newRow("cut acts as pgm") << "cut" << 0 << 1;
    QTest::newRow("picture") << "picture" << 1 << 0;
}

void TestSceneGrid::tileButtons()
{
    QFETCH(QString, button);
    QFETCH(int, previews);
    QFETCH(int, programs);
    SceneGrid grid;
    grid.resize(900, 300);
    grid.setScenes(names(3), -1, -1);
    QSignalSpy preview(&grid, &SceneGrid::previewRequested);
    QSignalSpy program(&grid, &SceneGrid::programRequested);
    SceneThumbnail *tile = grid.tiles()[2];
    // Tiles in this grid offer no record button, so its rectangle is empty.
    QVERIFY(tile->recordButtonRect().isEmpty());
    const QHash<QString, QPoint> at{{"pvw", tile->previewButtonRect().center()},
                                    {"pgm", tile->programButtonRect().center()},
                                    {"cut", tile->cutButtonRect().center()},
                                    {"picture", QPoint(30, 30)}};
    // A press alone is enough, with no release: the request goes out as the button goes down.
    QTest::mousePress(tile, Qt::LeftButton, {}, at.value(button));
    QCOMPARE(preview.count(), previews);
    QCOMPARE(program.count(), programs);
    // Picks the spy that is expected to have fired, since first() needs an entry to return.
    const QSignalSpy &fired = previews ? preview : program;
    QCOMPARE(fired.first().first().toInt(), 2);
}

void TestSceneGrid::tallyAndPictures()
{
    SceneGrid grid;
    grid.resize(900, 300);
    // Program is on row 2 and Preview on row 0, which leaves row 1 unlit for the picture.
    grid.setScenes(names(3), 2, 0);
    QVERIFY(grid.tiles()[2]->onProgram() && !grid.tiles()[2]->onPreview());
    QVERIFY(grid.tiles()[0]->onPreview());
    QSignalSpy painted(&grid, &SceneGrid::tilePainted);
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::green);
    grid.setTilePicture(1, picture);
    QCOMPARE(grid.tiles()[1]->picture().pixelColor(0, 0), QColor(Qt::green));
    QImage image(grid.tiles()[1]->size(), QImage::Format_ARGB32);
    grid.tiles()[1]->render(&image);
    // One render paints the tile once, and the signal names its row.
    QCOMPARE(painted.count(), 1);
    QCOMPARE(painted.first().first().toInt(), 1);
}

void TestSceneGrid::picturesAtTheTileSizeDrawnUnscaled()
{
    SceneGrid grid;
    QSignalSpy sized(&grid, &SceneGrid::pictureSizeChanged);
    grid.resize(1600, 300);
    grid.setScenes(names(4), 0, 1);
    grid.show(); // resizes reach a shown grid at once
    SceneThumbnail *tile = grid.tiles()[1];
    const QSize size = tile->pictureSize();
    // Resizing, filling and showing the grid together announce the picture size once.
    QCOMPARE(sized.count(), 1);
    QCOMPARE(sized.last().first().toSize(), size);
    // 16:9 inside the 395 x 222 tile less its meter and caption.
    QVERIFY(size.width() <= 385 && size.height() <= 202);
    // Touching one of the two limits means the picture is as large as fits: 385 is 395 - 10 and
    // 202 is 222 - 20.
    QVERIFY(size.width() == 385 || size.height() == 202);
    // Allows for rounding to whole pixels: 359 x 202 gives 3231 - 3232 = -1, while a whole row too
    // many or too few would be off by about 16.
    QVERIFY(qAbs(size.width() * 9 - size.height() * 16) < 16);
    grid.resize(1600, 300);
    QCOMPARE(sized.count(), 1); // same tiles, nothing new
    grid.resize(800, 800);
    QCOMPARE(sized.count(), 2);
    QCOMPARE(sized.last().first().toSize(), grid.tiles()[1]->pictureSize());

    // One-pixel stripes survive only a blit: any scaling blends them.
    const QSize now = tile->pictureSize();
    QImage picture(now, QImage::Format_RGB32);
    for (int x = 0; x < now.width(); ++x)
        for (int y = 0; y < now.height(); ++y)
            picture.setPixel(x, y, x % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    grid.setTilePicture(1, picture);
    QImage image(tile->size(), QImage::Format_RGB32);
    tile->render(&image);
    const int y = now.height() / 2;
    int first = -1;
    // Column 0 of the picture is blue, so the first pure blue pixel in this line marks its left
    // edge inside the tile.
    for (int x = 0; x < image.width() && first < 0; ++x)
        if (image.pixel(x, y) == qRgb(0, 0, 255))
            first = x;
    QVERIFY(first >= 0);
    // Every column must match exactly: even ones blue, odd ones red. A shift or blend of even one
    // pixel breaks the pattern.
    for (int k = 0; k < now.width(); ++k)
        QCOMPARE(image.pixel(first + k, y), k % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
}

QTEST_MAIN(TestSceneGrid)
#include "tst_scenegrid.moc"
