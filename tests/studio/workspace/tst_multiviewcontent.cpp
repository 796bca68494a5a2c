// The multiviewer's layouts, tallies, labels and clock, and the plain picture view.
#include "studio/workspace/multiviewcontent.h"
#include "studio/workspace/pictureview.h"
#include "studio/workspace/workspacestudio.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Drives the multiviewer widget and the plain picture view without any real source: callbacks in a
// WorkspaceStudio hand over the inputs and pictures, and the tests read back cells, settings and
// pixels. The helpers build inputs and pictures from a number alone, so a fixture made twice gives
// the same result. The heaviest checks paint the same widget twice, once through its own paint
// event and once on the calling thread, and demand equal pixels. Since the widget asks the
// callbacks while it paints, a fixture must outlive the widget, and changing the fixture's data is
// enough to change the next paint.
class TestMultiviewContent : public QObject
{
    Q_OBJECT
private slots:
    void settings_data();
    void settings();
    void layouts_data();
    void layouts();
    void clockPlacement();
    void labelSizes_data();
    void labelSizes();
    void paintsTalliesAndPictures();
    void paintsLikeOneThread_data();
    void paintsLikeOneThread();
    void repaintsAfterChanges();
    void contextMenu();
    void refreshOnlyWhileActive();
    void pictureView();
};

namespace {

// Numbers run from 0 in the key but from 1 in the name, so inputs(2) gives "camera:0" named
// "Camera 1" and "camera:1" named "Camera 2". Both tallies are off, and n = 0 gives an empty list.
QList<WorkspaceStudio::Input> inputs(int n)
{
    QList<WorkspaceStudio::Input> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("camera:%1").arg(i), QStringLiteral("Camera %1").arg(i + 1), false, false});
    return out;
}

// Counts distinct left edges in the row of the first cell only, so a last row that is not full
// does not matter: 9 cells laid out as 6 and 3 give 6. An empty list gives 0.
int columnsOf(const QList<MultiviewCell> &cells)
{
    QSet<int> lefts;
    const int top = cells.isEmpty() ? 0 : cells.first().rect.top();
    for (const MultiviewCell &c : cells)
        if (c.rect.top() == top)
            lefts.insert(c.rect.left());
    return int(lefts.size());
}

// The 160 x 90 shape is 16:9. In a target of the same shape it fills everything; elsewhere it
// leaves bars, so the tests sample near a cell's centre.
QImage solid(QColor colour)
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A picture that differs from every other one in size, shape or content.
QImage pictureNumber(int n)
{
    // Six sizes are taken in turn, so numbers 6 apart share a size and differ by content. They
    // range from a single pixel to 4K and include an upright shape, which makes the painter scale
    // both up and down.
    static const QSize sizes[] = {{1920, 1080}, {1280, 720}, {720, 576}, {90, 160}, {1, 1}, {3840, 2160}};
    const QSize size = sizes[n % 6];
    // Numbers 3, 8 and 13 of the sixteen carry an alpha channel, so blending over the cell is
    // compared too. Both formats use 32 bits a pixel, which the cast of the scan line to QRgb
    // below relies on.
    QImage image(size, n % 5 == 3 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Each channel wraps at 256 through the mask. For n = 1 the pixel at (0, 0) is (31, 17,
        // 11); for n = 2 it is (62, 34, 22). With alpha, opacity follows x + y, so the top left
        // corner is fully transparent.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgba((x * 7 + n * 31) & 255, (y * 5 + n * 17) & 255, ((x ^ y) + n * 11) & 255,
                            image.hasAlphaChannel() ? (x + y) & 255 : 255);
    }
    return image;
}

// Sixteen inputs with their own labels (one far too long, one empty) and
// tallies, each with its own picture or none.
struct SixteenInputs
{
    // The callbacks set in the constructor hold this object's address, so it must stay where it
    // was made: a copy would still read the list and pictures of the first one.
    WorkspaceStudio studio;
    QList<WorkspaceStudio::Input> list;
    QMap<QString, QImage> images;

    SixteenInputs()
    {
        for (int i = 0; i < 16; ++i) {
            // QString(i, 'W') repeats the letter i times, so labels grow from no W at all to
            // fifteen and reach the width of a cell at different points, besides the long label at
            // 5 and the empty one at 9.
            const QString name = i == 5 ? QStringLiteral("A camera with a name far too long for its cell, even wide")
                : i == 9                ? QString()
                                        : QStringLiteral("Camera %1 %2").arg(i + 1).arg(QString(i, QChar('W')));
            // The two flags are Program, then Preview. Program falls on 1, 5, 9 and 13, Preview on
            // 2, 5, 8, 11 and 14, so input 5 is on both and input 0 on neither.
            list.append({QStringLiteral("camera:%1").arg(i), name, i % 4 == 1, i % 3 == 2});
            // Inputs 6 and 13 get no picture. For them images.value() returns a null QImage, which
            // is how the studio says that there is no frame.
            if (i % 7 != 6)
                images.insert(list.last().captureId, pictureNumber(i));
        }
        images.insert(QStringLiteral("program"), pictureNumber(0));
        images.insert(QStringLiteral("preview"), pictureNumber(3));
        // Returns the list as it stands at the time of the call, so a test may edit it between
        // paints without setting the callback again.
        studio.inputs = [this] { return list; };
        studio.picture = [this](const QString &key) { return images.value(key); };
    }
};

// Where two pictures first differ, for the failure message.
QByteArray firstDifference(const QImage &a, const QImage &b)
{
    // Must come first: the loops below use a's size to read from b, and pixel() needs coordinates
    // inside the picture.
    if (a.size() != b.size() || a.format() != b.format())
        return "sizes or formats differ";
    // The count rises for every differing pixel, while the position is kept only when the count
    // was still 0. As rows are the outer loop, that is the leftmost difference in the topmost
    // differing row. Equal pictures give a count of 0 and no position.
    int count = 0;
    QString first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QStringLiteral("(%1, %2): %3 against %4")
                            .arg(x)
                            .arg(y)
                            .arg(a.pixel(x, y), 0, 16)
                            .arg(b.pixel(x, y), 0, 16);
    return QStringLiteral("%1 pixels differ, first at %2").arg(count).arg(first).toUtf8();
}

// The widget's own paint (which spreads the cells over the cores when the
// target is a raster image) and the same paint on the calling thread alone,
// both in a picture 20 pixels larger, the part painted (all by default) with
// its top left at offset.
QPair<QImage, QImage> spreadAndPlain(MultiviewContent &m, QPoint offset = {}, QRect part = {})
{
    // A null part stands for the whole widget.
    const QRegion region = part.isNull() ? QRegion(m.rect()) : QRegion(part);
    QImage spread(m.size() + QSize(20, 20), QImage::Format_RGB32);
    // Magenta marks what no paint has touched. The 20 spare pixels keep it visible at the right
    // and bottom, so a paint that runs over its edge shows up in the comparison.
    spread.fill(Qt::magenta);
    m.render(&spread, offset, region);
    QImage plain(spread.size(), QImage::Format_RGB32);
    plain.fill(Qt::magenta);
    QPainter p(&plain);
    // QWidget::render() puts the top left of the region's bounds at the offset, and this shift
    // does the same for the plain paint. For offset (5, 11) and a part starting at (100, 250) it
    // is (-95, -239), so widget point (100, 250) lands on (5, 11).
    p.translate(offset - region.boundingRect().topLeft());
    // Set after the translation, because a clip is read in the painter's current coordinates.
    // Before it, the clip would stay at the widget's position and cut away the wrong pixels.
    p.setClipRegion(region);
    m.paint(p, false);
    // Painting has to be finished before the picture is copied into the returned pair.
    p.end();
    return {spread, plain};
}

} // namespace

void TestMultiviewContent::settings_data()
{
    QTest::addColumn<QJsonObject>("given");
    QTest::addColumn<QJsonObject>("saved");
    QTest::newRow("defaults") << QJsonObject() << QJsonObject{{"show", "all"}, {"clock", true}};
    QTest::newRow("kept") << QJsonObject{{"show", "pgmpvw"}, {"clock", false}}
                          << QJsonObject{{"show", "pgmpvw"}, {"clock", false}};
}

void TestMultiviewContent::settings()
{
    QFETCH(QJsonObject, given);
    QFETCH(QJsonObject, saved);
    MultiviewContent m(nullptr, given, nullptr);
    QCOMPARE(m.kind, 10);
    QCOMPARE(m.settings(), saved);
    QCOMPARE(m.title(), QStringLiteral("Multiviewer"));
    QCOMPARE(m.toolTip(), QStringLiteral("Right-click to choose what it shows"));
    QCOMPARE(m.contextMenuPolicy(), Qt::CustomContextMenu);
    QSignalSpy changed(&m, &WorkspaceContent::changed);
    // Both setters have to signal. In the defaults row the clock is on already, so a count of 2
    // also means that setClock() signals when the value stays the same.
    m.setShow("inputs");
    m.setClock(true);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(m.settings(), (QJsonObject{{"show", "inputs"}, {"clock", true}}));
}

void TestMultiviewContent::layouts_data()
{
    QTest::addColumn<QString>("show");
    QTest::addColumn<int>("inputCount");
    QTest::addColumn<int>("topCells");
    QTest::addColumn<int>("bottomColumns");
    QTest::addColumn<int>("bottomRows");
    // Seven inputs alone need 3 columns, the root of 7 rounded up, and then 3 rows for 3, 3 and 1.
    // Below Program and Preview the area is wide and low, so the other rows expect more columns
    // than rows: 13 inputs stand as 8 and 5.
    QTest::newRow("7 inputs alone: square-root rule") << "inputs" << 7 << 0 << 3 << 3;
    QTest::newRow("9 inputs under Program and Preview") << "all" << 9 << 2 << 6 << 2;
    QTest::newRow("13 inputs") << "all" << 13 << 2 << 8 << 2;
    QTest::newRow("4 inputs") << "all" << 4 << 2 << 4 << 1;
    QTest::newRow("6 inputs") << "all" << 6 << 2 << 4 << 2;
    // An unknown value must lay out as "all" does, with two cells on top, not as an empty view.
    QTest::newRow("unknown show is all") << "everything" << 3 << 2 << 3 << 1;
    QTest::newRow("one input alone") << "inputs" << 1 << 0 << 1 << 1;
}

void TestMultiviewContent::layouts()
{
    QFETCH(QString, show);
    QFETCH(int, inputCount);
    QFETCH(int, topCells);
    QFETCH(int, bottomColumns);
    QFETCH(int, bottomRows);
    WorkspaceStudio studio;
    studio.inputs = [inputCount] { return inputs(inputCount); };
    MultiviewContent m(&studio, {{"show", show}, {"clock", false}}, nullptr);
    // A margin of 3 pixels on each side is taken off first: 1606 - 6 = 1600 and 906 - 6 = 900.
    const QList<MultiviewCell> cells = m.cells(QSize(1606, 906)); // the area is 1600 x 900
    QCOMPARE(cells.size(), topCells + inputCount);
    // Program and Preview lead the list when they are shown, so dropping topCells entries leaves
    // the inputs in their own order.
    const QList<MultiviewCell> bottom = cells.mid(topCells);
    QCOMPARE(columnsOf(bottom), bottomColumns);
    QSet<int> tops;
    for (const MultiviewCell &c : bottom)
        tops.insert(c.rect.top());
    QCOMPARE(int(tops.size()), bottomRows);
    if (topCells) {
        QCOMPARE(cells[0].key, QStringLiteral("program"));
        QCOMPARE(cells[0].label, QStringLiteral("PROGRAM"));
        QCOMPARE(cells[1].key, QStringLiteral("preview"));
        // Programme and Preview take the top 55 %, cells 3 pixels apart.
        QCOMPARE(cells[0].rect, QRect(3, 3, (1600 - 6 + 3) / 2, 495));
        // QRect::right() is the last column inside the rectangle, hence the extra 1. The first
        // cell is 1597 / 2 = 798 wide and covers columns 3 to 800; after a gap of 3 the second
        // starts at 804.
        QCOMPARE(cells[1].rect.left(), cells[0].rect.right() + 1 + 3);
        QCOMPARE(bottom.first().rect.top(), 3 + 495 + 3);
    } else {
        QCOMPARE(bottom.first().rect.topLeft(), QPoint(3, 3));
    }
    for (int i = 0; i < inputCount; ++i)
        QCOMPARE(bottom[i].key, QStringLiteral("camera:%1").arg(i));
}

void TestMultiviewContent::clockPlacement()
{
    WorkspaceStudio studio;
    // Programme, Preview and the clock side by side over the whole area.
    MultiviewContent pair(&studio, {{"show", "pgmpvw"}}, nullptr);
    QList<MultiviewCell> cells = pair.cells(QSize(906, 306));
    QCOMPARE(cells.size(), 3);
    QVERIFY(cells[2].isClock);
    QCOMPARE(cells[2].rect.top(), 3);
    QCOMPARE(cells[2].rect.height(), 300);
    // With no inputs, "all" puts the clock alone below the two.
    MultiviewContent all(&studio, {}, nullptr);
    cells = all.cells(QSize(906, 306));
    QCOMPARE(cells.size(), 3);
    QVERIFY(cells[2].isClock);
    // Of 300 pixels the top row takes 300 * 55 / 100 = 165, so the clock starts at 3 + 165 + 3 =
    // 171 and, being alone in its row, takes the full 900.
    QCOMPARE(cells[2].rect.top(), 3 + 300 * 55 / 100 + 3);
    QCOMPARE(cells[2].rect.width(), 900);
    // Inputs alone with the clock: it is one more cell of the grid.
    studio.inputs = [] { return inputs(3); };
    MultiviewContent only(&studio, {{"show", "inputs"}}, nullptr);
    cells = only.cells(QSize(906, 506));
    QCOMPARE(cells.size(), 4);
    QVERIFY(cells.last().isClock);
}

void TestMultiviewContent::labelSizes_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pixels");
    // The three rows lie on one line: 50 more pixels of cell height add 2 to the letters, and 150
    // more add 6.
    QTest::newRow("100") << 100 << 10;
    QTest::newRow("150") << 150 << 12;
    QTest::newRow("300") << 300 << 18;
}

void TestMultiviewContent::labelSizes()
{
    QFETCH(int, height);
    QFETCH(int, pixels);
    QCOMPARE(MultiviewContent::labelPixelSize(height), pixels);
}

void TestMultiviewContent::paintsTalliesAndPictures()
{
    WorkspaceStudio studio;
    // One input for each tally case. The first has both flags set, to show which colour wins, and
    // the last a label wider than its cell.
    studio.inputs = [] {
        return QList<WorkspaceStudio::Input>{{"camera:a", "Both buses", true, true},
                                             {"camera:b", "Preview only", false, true},
                                             {"camera:c", "Idle with a rather long name that cannot fit", false, false}};
    };
    studio.picture = [](const QString &key) {
        if (key == "program")
            return solid(Qt::blue);
        if (key == "camera:b")
            return solid(Qt::yellow);
        return QImage(); // no frame yet
    };
    MultiviewContent m(&studio, {{"clock", false}}, nullptr);
    m.resize(1206, 706);
    const QList<MultiviewCell> cells = m.cells(m.size());
    const QImage image = m.grab().toImage();
    // Uses widget positions directly as picture positions, which holds at a device pixel ratio of
    // 1.
    auto at = [&image](QPoint p) { return image.pixelColor(p); };
    // The outermost pixel lies in the 3 pixel margin, so it shows the widget's background and no
    // cell.
    QCOMPARE(at(QPoint(0, 0)), QColor(4, 5, 8));
    // Programme framed red with its picture, Preview green with "No signal".
    QCOMPARE(at(cells[0].rect.topLeft() + QPoint(2, 40)), QColor(225, 40, 45));
    QCOMPARE(at(cells[0].rect.center()), QColor(Qt::blue));
    QCOMPARE(at(cells[1].rect.topLeft() + QPoint(2, 40)), QColor(40, 190, 80));
    // An input on both buses is framed red, one on Preview green, an idle one quietly.
    QCOMPARE(at(cells[2].rect.topLeft() + QPoint(2, 20)), QColor(225, 40, 45));
    QCOMPARE(at(cells[3].rect.topLeft() + QPoint(2, 20)), QColor(40, 190, 80));
    // Sampled 20 pixels above the centre, still well inside the yellow picture.
    QCOMPARE(at(cells[3].rect.center() - QPoint(0, 20)), QColor(Qt::yellow));
    QCOMPARE(at(cells[4].rect.topLeft() + QPoint(1, 20)), QColor(60, 68, 82));
    // Six pixels in is past the frame, so this is the cell's own fill: the input has no picture to
    // cover it.
    QCOMPARE(at(cells[4].rect.topLeft() + QPoint(6, 20)), QColor(14, 17, 22));
    // Without the picture service every cell still paints, with "No signal".
    WorkspaceStudio bare;
    MultiviewContent plain(&bare, {}, nullptr);
    plain.resize(400, 300);
    QVERIFY(!plain.grab().toImage().isNull());
}

void TestMultiviewContent::paintsLikeOneThread_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("show");
    QTest::addColumn<bool>("clock");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("part");
    // A null rectangle paints the whole widget. The sizes include ones that cells cannot divide
    // evenly, where rounding could make neighbouring cells meet differently in the two paints.
    QTest::newRow("1080p, all, clock") << QSize(1920, 1080) << "all" << true << QPoint() << QRect();
    QTest::newRow("1080p, all") << QSize(1920, 1080) << "all" << false << QPoint() << QRect();
    QTest::newRow("odd size, inputs, clock") << QSize(1001, 563) << "inputs" << true << QPoint() << QRect();
    QTest::newRow("small, pgmpvw, clock") << QSize(333, 201) << "pgmpvw" << true << QPoint() << QRect();
    QTest::newRow("4K, all, clock") << QSize(3840, 2160) << "all" << true << QPoint() << QRect();
    QTest::newRow("tiny") << QSize(40, 30) << "all" << true << QPoint() << QRect();
    QTest::newRow("offset") << QSize(1280, 720) << "all" << true << QPoint(17, 9) << QRect();
    // The part starts inside the top row of cells and reaches below it, so cells are cut by the
    // clip on several sides.
    QTest::newRow("part, offset") << QSize(1280, 720) << "all" << true << QPoint(5, 11) << QRect(100, 250, 700, 300);
}

void TestMultiviewContent::paintsLikeOneThread()
{
    QFETCH(QSize, size);
    QFETCH(QString, show);
    QFETCH(bool, clock);
    QFETCH(QPoint, offset);
    QFETCH(QRect, part);
    SixteenInputs inputs;
    MultiviewContent m(&inputs.studio, {{"show", show}, {"clock", clock}}, nullptr);
    m.resize(size);
    // The first time a thread draws letters of a size, their edges may come
    // out a shade different from every later time: the pair judged comes
    // after one paint.
    spreadAndPlain(m, offset, part);
    // The clock may turn a second between the two paints (on a loaded
    // machine a 4K pair can take most of one): then paint again, and judge
    // a pair painted within one second.
    QPair<QImage, QImage> two;
    bool withinOneSecond = false;
    // The limit of 50 ends the test with a clear message on a machine too slow ever to fit a pair
    // into one second, instead of looping for ever.
    for (int attempt = 0; attempt < 50 && !withinOneSecond; ++attempt) {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        two = spreadAndPlain(m, offset, part);
        // The time is read again after both paints. A pair begun at 10.2 s and done at 10.9 s
        // counts; one begun at 10.9 s and done at 11.1 s is painted again. Without a clock the
        // first pair is taken.
        withinOneSecond = !clock || QDateTime::currentSecsSinceEpoch() == before;
    }
    QVERIFY2(withinOneSecond, "no two paints fell within one second of the clock");
    QVERIFY2(two.first == two.second, firstDifference(two.first, two.second));
    // Every picture shows: Programme's centre is its picture, not the cell fill.
    const QRect programme = m.cells(size).first().rect;
    // With "inputs" the first cell is an input and no Programme. A part is left out because its
    // pixels are shifted, so the cell's centre would be looked up in the wrong place.
    if (show != "inputs" && programme.width() > 20 && part.isNull())
        QVERIFY(two.first.pixelColor(programme.center() + offset) != QColor(14, 17, 22));
    // Outside the painted part nothing is touched.
    if (!part.isNull())
        QCOMPARE(two.first.pixelColor(offset - QPoint(1, 1)), QColor(Qt::magenta));
}

void TestMultiviewContent::repaintsAfterChanges()
{
    SixteenInputs inputs;
    // One widget is kept for all turns, so anything it remembers from an earlier paint has to give
    // way to the new data. The clock is off, as a changing time would spoil the comparison with
    // the first picture.
    MultiviewContent m(&inputs.studio, {{"show", "all"}, {"clock", false}}, nullptr);
    m.resize(1280, 720);
    const QImage first = spreadAndPlain(m).first;
    // The changes add up. Each turn renames one of inputs 0 to 3, flips the Program tally of one
    // of 4 to 7 and takes the picture from one of 8 to 11; the last turn also drops an input,
    // which leaves fifteen cells to lay out.
    for (int turn = 0; turn < 4; ++turn) {
        inputs.list[turn].name = QStringLiteral("Renamed %1").arg(turn);
        inputs.list[turn + 4].onProgram = !inputs.list[turn + 4].onProgram;
        inputs.images.remove(inputs.list[turn + 8].captureId);
        if (turn == 3)
            inputs.list.removeLast();
        const QPair<QImage, QImage> two = spreadAndPlain(m);
        QVERIFY2(two.first == two.second, firstDifference(two.first, two.second));
        QVERIFY(two.first != first);
    }
    // Back to the first state, the first picture again.
    SixteenInputs again;
    // A new widget on a new fixture must paint what the first one did, so the picture depends on
    // the data alone and not on what was painted before.
    MultiviewContent n(&again.studio, {{"show", "all"}, {"clock", false}}, nullptr);
    n.resize(1280, 720);
    QCOMPARE(spreadAndPlain(n).first, first);
}

void TestMultiviewContent::contextMenu()
{
    MultiviewContent m(nullptr, {{"show", "pgmpvw"}, {"clock", true}}, nullptr);
    m.resize(400, 300);
    QSignalSpy changed(&m, &WorkspaceContent::changed);
    QStringList seen;
    // Each time the menu opens: note what it offers, then choose.
    auto answer = [&seen](const QString &choose) {
        // Armed before the menu is asked for, because the request does not return until the menu
        // has closed. The choice is captured by value, as answer() has returned by the time the
        // timer fires; seen lives in the test and is shared.
        QTimer::singleShot(50, [&seen, choose] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen.clear();
            // The entries are noted before one is triggered, so the check marks are those the menu
            // opened with, not those after the choice.
            for (QAction *a : menu->actions())
                seen.append(a->isSeparator() ? QStringLiteral("-") : (a->isChecked() ? "[x] " : "") + a->text());
            for (QAction *a : menu->actions())
                if (a->text() == choose)
                    a->trigger();
            menu->close();
        });
    };
    answer("Every input");
    emit m.customContextMenuRequested(QPoint(10, 10));
    QCOMPARE(seen,
             (QStringList{"Program, Preview and every input", "[x] Program and Preview", "Every input", "-",
                          "[x] Clock"}));
    QCOMPARE(m.settings().value("show").toString(), QStringLiteral("inputs"));
    answer("Clock");
    emit m.customContextMenuRequested(QPoint(10, 10));
    QCOMPARE(m.settings(), (QJsonObject{{"show", "inputs"}, {"clock", false}}));
    QCOMPARE(changed.size(), 2);
}

void TestMultiviewContent::refreshOnlyWhileActive()
{
    int asked = 0;
    WorkspaceStudio studio;
    // Painting asks for pictures, so counting the requests shows whether paints go on, without
    // looking at the screen.
    studio.picture = [&asked](const QString &) {
        ++asked;
        return QImage();
    };
    MultiviewContent m(&studio, {{"show", "pgmpvw"}, {"clock", false}}, nullptr);
    m.resize(400, 200);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    m.setActive(true);
    QTRY_VERIFY(asked >= 6); // repainted again and again
    m.setActive(false);
    // Lets a paint that was already queued run before the count is taken; the 300 ms after it must
    // then pass without a request.
    QTest::qWait(50);
    const int stopped = asked;
    QTest::qWait(300);
    QCOMPARE(asked, stopped);
}

void TestMultiviewContent::pictureView()
{
    PictureView view;
    QCOMPARE(view.minimumSize(), QSize(120, 68));
    // With this attribute Qt does not clear the background first, so the black checked below has
    // to come from the view's own paint.
    QVERIFY(view.testAttribute(Qt::WA_OpaquePaintEvent));
    view.resize(320, 180);
    QCOMPARE(view.grab().toImage().pixelColor(160, 90), QColor(Qt::black));
    view.image = solid(Qt::red);
    view.caption = "Cam";
    view.message = "Connecting";
    view.update();
    const QImage image = view.grab().toImage();
    // A 160 x 90 picture scales to 320 x 180 exactly, so there are no bars, and this point near
    // the lower right corner is clear of both texts.
    QCOMPARE(image.pixelColor(300, 170), QColor(Qt::red));
    // The message is drawn over the picture, the caption on its dark box.
    bool messagePixels = false;
    // Looks along the middle row for any pixel that is not red. Which pixels the letters cover
    // depends on the font, so no single point would do.
    for (int x = 100; x < 220; ++x)
        messagePixels = messagePixels || image.pixelColor(x, 90) != QColor(Qt::red);
    QVERIFY(messagePixels);
    // The bare picture has a red value of 255 here; a value below 150 shows the caption's box
    // lying over it.
    QVERIFY(image.pixelColor(4, 4).red() < 150);
    // A tall picture is centred with black beside it.
    view.image = QImage(90, 160, QImage::Format_RGB32);
    view.image.fill(Qt::green);
    // Both texts go, or their pixels could cover the sample in the centre. The 90 x 160 picture
    // scales to about 101 x 180, roughly columns 110 to 210, so column 10 is beside it and 160
    // inside.
    view.message.clear();
    view.caption.clear();
    const QImage tall = view.grab().toImage();
    QCOMPARE(tall.pixelColor(10, 90), QColor(Qt::black));
    QCOMPARE(tall.pixelColor(160, 90), QColor(Qt::green));
}

QTEST_MAIN(TestMultiviewContent)
#include "tst_multiviewcontent.moc"
