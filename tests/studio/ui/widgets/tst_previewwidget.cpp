// The monitor's mouse and key edits, driven with real input events.
#include "studio/ui/widgets/previewwidget.h"

#include "tests/support/onekeypictures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// A 640 x 384 monitor without a caption shows a 16:9 picture 640 x 360,
// 12 pixels from the top: fractions map to pixels one to one.
struct Monitor
{
    PreviewWidget w;
    Monitor()
    {
        w.resize(640, 384);
        QImage picture(1280, 720, QImage::Format_RGB32);
        picture.fill(Qt::darkGray);
        w.setImage(picture);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    // Turns a fraction of the picture into the nearest widget pixel: at(0.35, 0.35) is x = 224 and
    // y = 12 + 126 = 138.
    QPoint at(double x, double y) const
    {
        const QRectF p = w.pictureRect();
        return QPointF(p.left() + x * p.width(), p.top() + y * p.height()).toPoint();
    }
};

// Makes a whole drag out of one press, one move and one release at the target. The move names no
// button as its cause but reports the left one as held, as a real move during a drag does.
// sendEvent returns once the move is handled, so the release comes after it.
void drag(QWidget *w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(w, Qt::LeftButton, modifiers, from);
    // QTest::mouseMove carries no modifiers; the drag needs them.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     modifiers);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, modifiers, to);
}

} // namespace

// Items are rectangles in fractions of the picture, not pixels. In itemMoved, argument 1 is the
// new rectangle and argument 2 tells whether the edit is finished: false on the first report of a
// drag, true on its last one and on a key step.
class TestPreviewWidget : public QObject
{
    Q_OBJECT
private slots:
    void pictureRect();
    void shortDragReportsNothing();
    void moveSnapsToMiddle();
    void rightHandleStopsAtMinimum();
    void cornerKeepsAspectUnlessShift_data();
    void cornerKeepsAspectUnlessShift();
    void arrowKeysStep();
    void newItemsClearOutOfRangeSelection();
    void busyFlagClearedAfterPaintOrWhileHidden();
    void busyFlagClearedWhileOutOfSight();
    void pictureTakenAgainIsNotPaintedAgain();
    void sideAreasShowOutlineAndMeter();
    void pictureAsThePainter_data();
    void pictureAsThePainter();
    void captionAndSceneStandApart_data();
    void captionAndSceneStandApart();
};

void TestPreviewWidget::pictureRect()
{
    PreviewWidget w;
    w.resize(640, 400);
    // With neither picture nor caption the rectangle is the whole widget; the caption then takes
    // 24 pixels off its foot.
    QCOMPARE(w.pictureRect(), QRectF(0, 0, 640, 400));
    w.setCaption(QStringLiteral("PREVIEW"), Qt::green);
    QCOMPARE(w.pictureRect(), QRectF(0, 0, 640, 376));
    QImage picture(1600, 1200, QImage::Format_RGB32); // 4:3 in a wider monitor
    w.setImage(picture);
    const QRectF r = w.pictureRect();
    QCOMPARE(r.height(), 376.0);
    // The width is 501.33, which leaves 69.33 pixels on each side: the rectangle keeps its
    // fractions and is not rounded to whole pixels.
    QCOMPARE(r.width(), 376.0 * 4 / 3);
    QCOMPARE(r.center().x(), 320.0);
}

void TestPreviewWidget::shortDragReportsNothing()
{
    Monitor m;
    // The second argument is the index of the first sub item, and -1 means there is none.
    m.w.setItems({QRectF(0.2, 0.2, 0.3, 0.3)}, -1);
    QSignalSpy moved(&m.w, &PreviewWidget::itemMoved);
    QSignalSpy selected(&m.w, &PreviewWidget::itemSelected);
    const QPoint from = m.at(0.35, 0.35);
    drag(&m.w, from, from + QPoint(2, 1)); // 3 pixels in all, under the threshold
    // The press alone selects the item, even when the drag is too short to move it.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(m.w.items().first(), QRectF(0.2, 0.2, 0.3, 0.3));
}

void TestPreviewWidget::moveSnapsToMiddle()
{
    Monitor m;
    m.w.setItems({QRectF(0.2, 0.1, 0.2, 0.2)}, -1);
    QSignalSpy moved(&m.w, &PreviewWidget::itemMoved);
    // The left edge comes to 0.497: within the snap distance of the middle.
    const QPoint from = m.at(0.3, 0.2);
    // The press is at the item's centre, away from its edges, so the item moves and is not
    // resized. 0.297 * 640 rounds to 190 pixels, which brings the left edge to 0.2 + 0.2969 =
    // 0.4969.
    drag(&m.w, from, from + QPoint(int(std::lround(0.297 * 640)), 0));
    // At least one report comes while dragging and one at the end; only the latter may be marked
    // as finished.
    QVERIFY(moved.count() >= 2);
    const QList<QVariant> last = moved.last();
    QCOMPARE(last.at(2).toBool(), true);
    const QRectF r = last.at(1).toRectF();
    QCOMPARE(r.left(), 0.5);
    QCOMPARE(r.width(), 0.2);
    QVERIFY(!moved.first().at(2).toBool());
}

void TestPreviewWidget::rightHandleStopsAtMinimum()
{
    Monitor m;
    m.w.setItems({QRectF(0.3, 0.3, 0.2, 0.2)}, -1);
    m.w.setSelected(0);
    QSignalSpy moved(&m.w, &PreviewWidget::itemMoved);
    // The press takes the middle of the right edge, at (0.5, 0.4), and pulls it past the left edge
    // at 0.3. Followed blindly, the width would be -0.2; instead the left edge stays and the width
    // stops at the minimum.
    drag(&m.w, m.at(0.5, 0.4), m.at(0.1, 0.4));
    QVERIFY(!moved.isEmpty());
    const QRectF r = moved.last().at(1).toRectF();
    QCOMPARE(r.left(), 0.3);
    QVERIFY(qFuzzyCompare(r.width(), PreviewWidget::kMinimumSide));
    QCOMPARE(r.height(), 0.2);
}

void TestPreviewWidget::cornerKeepsAspectUnlessShift_data()
{
    QTest::addColumn<bool>("shift");
    QTest::newRow("proportional") << false;
    QTest::newRow("free with shift") << true;
}

void TestPreviewWidget::cornerKeepsAspectUnlessShift()
{
    QFETCH(bool, shift);
    Monitor m;
    m.w.setItems({QRectF(0.2, 0.2, 0.2, 0.1)}, -1);
    m.w.setSelected(0);
    QSignalSpy moved(&m.w, &PreviewWidget::itemMoved);
    // The bottom-right corner goes from (0.4, 0.3) to (0.6, 0.33).
    drag(&m.w, m.at(0.4, 0.3), m.at(0.6, 0.33), shift ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(!moved.isEmpty());
    const QRectF r = moved.last().at(1).toRectF();
    QCOMPARE(r.topLeft(), QPointF(0.2, 0.2));
    if (shift) {
        // The tolerance covers the rounding of the mouse to whole pixels: one pixel is about
        // 0.0016 of the width and 0.0028 of the height.
        QVERIFY(std::abs(r.width() - 0.4) < 0.004);
        QVERIFY(std::abs(r.height() - 0.13) < 0.004);
    } else {
        // The item starts at 0.2 x 0.1, so its ratio is 2. The pointer doubles the width but asks
        // for only 1.3 times the height; the larger growth wins and the height follows it to about
        // 0.2.
        QVERIFY(std::abs(r.width() / r.height() - 2.0) < 1e-9);
        QVERIFY(std::abs(r.width() - 0.4) < 0.004);
    }
}

void TestPreviewWidget::arrowKeysStep()
{
    Monitor m;
    m.w.setItems({QRectF(0.2, 0.2, 0.2, 0.2)}, -1);
    m.w.setSelected(0);
    QSignalSpy moved(&m.w, &PreviewWidget::itemMoved);
    // A plain arrow moves the item by 0.002 and one with Shift by 0.02. The second step builds on
    // the first, so the last rectangle holds both: 0.202 across and 0.22 down.
    QTest::keyClick(&m.w, Qt::Key_Right);
    QTest::keyClick(&m.w, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(moved.count(), 2);
    QVERIFY(moved.at(0).at(2).toBool());
    const QRectF r = moved.last().at(1).toRectF();
    QVERIFY(qFuzzyCompare(r.left(), 0.202));
    QVERIFY(qFuzzyCompare(r.top(), 0.22));
}

void TestPreviewWidget::newItemsClearOutOfRangeSelection()
{
    PreviewWidget w;
    QList<QRectF> six(6, QRectF(0, 0, 0.1, 0.1));
    w.setItems(six, 4);
    QCOMPARE(w.firstSubItem(), 4);
    w.setSelected(5);
    // Three items replace six, so the selection at 5 and the new sub item index 7 both point past
    // the end and become -1. Null rectangles still count as items.
    w.setItems({QRectF(), QRectF(), QRectF()}, 7);
    QCOMPARE(w.selected(), -1);
    QCOMPARE(w.firstSubItem(), -1);
}

void TestPreviewWidget::busyFlagClearedAfterPaintOrWhileHidden()
{
    // The flag is shared with whoever delivers pictures: it is set before takeFrame, and the
    // widget clears it once it can take the next one.
    std::atomic<bool> busy{true};
    PreviewWidget w;
    w.setBusyFlag(&busy);
    QImage picture(320, 180, QImage::Format_RGB32);
    w.takeFrame(picture); // hidden: let go at once
    QVERIFY(!busy.load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy painted(&w, &PreviewWidget::painted);
    busy = true;
    w.takeFrame(picture);
    // takeFrame only asks for a paint; the paint itself comes when the event loop runs inside the
    // wait below.
    QVERIFY(busy.load()); // until it is painted
    QVERIFY(painted.wait(2000));
    QVERIFY(!busy.load());
}

void TestPreviewWidget::busyFlagClearedWhileOutOfSight()
{
    // Shown in a shown window, but moved wholly outside its parent: no paint comes.
    QWidget parent;
    parent.resize(200, 200);
    auto *w = new PreviewWidget(&parent);
    w->setGeometry(300, 300, 160, 90);
    std::atomic<bool> busy{false};
    w->setBusyFlag(&busy);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // isVisible() stays true for a child outside its parent's area, so it cannot tell the widget
    // that no paint will come.
    QVERIFY(w->isVisible());
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(Qt::red);
    busy = true;
    w->takeFrame(picture);
    // Cleared within the call itself: were the flag left for a paint to clear, it would stay set
    // as long as the widget is out of sight.
    QVERIFY(!busy.load());
    // Back in sight, it paints the picture it holds and takes the next one as before.
    QSignalSpy painted(w, &PreviewWidget::painted);
    w->setGeometry(0, 0, 160, 90);
    QVERIFY(painted.wait(2000));
    QCOMPARE(QColor(w->grab().toImage().pixel(w->pictureRect().center().toPoint())), QColor(Qt::red));
    picture.fill(Qt::blue);
    busy = true;
    w->takeFrame(picture);
    QVERIFY(busy.load());
    // Waits on the flag itself, which is what frees the sender, and not on the painted signal.
    QVERIFY(QTest::qWaitFor([&] { return !busy.load(); }, 2000));
}

void TestPreviewWidget::pictureTakenAgainIsNotPaintedAgain()
{
    std::atomic<bool> busy{false};
    PreviewWidget w;
    w.setBusyFlag(&busy);
    w.resize(640, 384);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy painted(&w, &PreviewWidget::painted);
    QImage picture(1280, 720, QImage::Format_RGB32);
    picture.fill(Qt::red);
    busy = true;
    w.takeFrame(picture);
    QVERIFY(painted.wait(2000));
    QVERIFY(!busy.load());
    // The same picture again (the engine draws twice a source picture): let go at once.
    busy = true;
    w.takeFrame(picture);
    QVERIFY(!busy.load());
    // Changed in place, it is a new picture, painted and shown.
    picture.fill(Qt::blue);
    painted.clear();
    busy = true;
    w.takeFrame(picture);
    QVERIFY(busy.load());
    QVERIFY(painted.wait(2000));
    QVERIFY(!busy.load());
    const QPoint middle = w.pictureRect().center().toPoint();
    QCOMPARE(QColor(w.grab().toImage().pixel(middle)), QColor(Qt::blue));
    // After a hide the picture is painted again when shown.
    w.hide();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    busy = true;
    w.takeFrame(picture);
    QVERIFY(busy.load());
    QVERIFY(QTest::qWaitFor([&] { return !busy.load(); }, 2000));
    // Another picture of the same key (canvases written for days come to
    // carry one) is painted and shown.
    const auto [red, blue] = testsupport::picturesOfOneKey(QSize(320, 180), Qt::red, Qt::blue);
    // Makes sure of the case being tested: with equal keys and different pixels, a widget that
    // compared only cacheKey() would take blue for a repeat of red and not paint it.
    QCOMPARE(red.cacheKey(), blue.cacheKey());
    painted.clear();
    busy = true;
    w.takeFrame(red);
    QVERIFY(painted.wait(2000));
    busy = true;
    w.takeFrame(blue);
    QVERIFY(busy.load()); // held until painted
    QVERIFY(painted.wait(2000));
    QVERIFY(!busy.load());
    // The point worked out for the 1280 x 720 picture still serves, since 320 x 180 has the same
    // shape and fills the same rectangle.
    QCOMPARE(QColor(w.grab().toImage().pixel(middle)), QColor(Qt::blue));
}

void TestPreviewWidget::sideAreasShowOutlineAndMeter()
{
    PreviewWidget w;
    w.resize(900, 400);
    QImage picture(1600, 1200, QImage::Format_RGB32); // 4:3 in a wide monitor
    picture.fill(Qt::white);
    w.setImage(picture);
    const QImage shot = w.grab().toImage();
    const QRectF p = w.pictureRect();
    // At 400 pixels high the picture is 533.33 wide, so each side area is about 183 pixels.
    QVERIFY(p.left() > 100);
    // Left: a dashed outline along the top of the shrunk area.
    int outline = 0;
    for (int x = 8; x < int(p.left()) - 8; ++x)
        outline += shot.pixelColor(x, 6) == QColor(70, 70, 76) ? 1 : 0;
    QVERIFY(outline > 10);
    // The loop looks at x = 8 to 174, which is 167 pixels, and 183 - 16 is also 167: an unbroken
    // line would reach the limit and fail.
    QVERIFY(outline < int(p.left()) - 16); // dashed, not solid
    // Within the outline nothing is written, no size in pixels either.
    const QColor ground = shot.pixelColor(int(p.left()) / 2, 200);
    for (int y = 20; y < 380; ++y)
        for (int x = 12; x < int(p.left()) - 12; ++x)
            QVERIFY2(shot.pixelColor(x, y) == ground, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    // Right: the meter's dark bars.
    const int right = int(p.right()) + 1;
    // These sums repeat the meter's layout. The right area starts at 717, so this one is 167 wide
    // from x = 725; a fifth of that is 33, held to a bar of 18, and the sample falls at x = 786.
    const QRect area(right + 8, 6, 900 - right - 16, 400 - 12);
    const int bar = std::clamp(area.width() / 5, 8, 18);
    const QPoint inLeftBar(area.center().x() - bar - 13 + bar / 2, area.top() + 40);
    QCOMPARE(shot.pixelColor(inLeftBar), QColor(20, 20, 23));
    QCOMPARE(shot.pixelColor(int(p.center().x()), int(p.center().y())), QColor(Qt::white));
}

void TestPreviewWidget::pictureAsThePainter_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    // At 734 x 370 the picture is 657.78 wide and starts at x = 38.11, so its side edges fall
    // inside a pixel. At 500 x 390 it is 281.25 high and starts at y = 54.375, which does the same
    // for top and bottom.
    QTest::newRow("between pixels across") << QSize(734, 370) << false;
    QTest::newRow("see-through") << QSize(734, 370) << true;
    QTest::newRow("between pixels down") << QSize(500, 390) << false;
}

// The picture where it is scaled, pixel for pixel as the painter scales it.
void TestPreviewWidget::pictureAsThePainter()
{
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QImage picture(1920, 1080, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The unsigned products wrap around and give neighbouring pixels very different
            // values, so a slight difference in scaling shows up in the comparison.
            const quint32 v = quint32(x * 2654435761u) ^ quint32(y * 40503u);
            const quint32 a = alpha ? (v >> 24) : 255;
            // A premultiplied format needs each colour to be no larger than its alpha: 200 at
            // alpha 128 is stored as 100. With alpha 255 the values stay as they are.
            row[x] = qRgba(int((v & 0xff) * a / 255), int(((v >> 8) & 0xff) * a / 255),
                           int(((v >> 16) & 0xff) * a / 255), int(a));
        }
    }
    PreviewWidget w;
    w.resize(size);
    w.setImage(picture);
    const QImage shot = w.grab().toImage();
    QImage expected(shot.size(), shot.format());
    // The ground is taken from the widget's corner, which lies outside the picture, so see-through
    // pixels blend over the same colour in both images.
    expected.fill(shot.pixel(0, 0));
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(w.pictureRect(), picture);
    painter.end();
    // The rectangle is widened to whole pixels and then cut by one on each side, which leaves out
    // the partly covered edge pixels: 38.11 to 695.89 becomes 39 to 695.
    const QRect inside = w.pictureRect().toAlignedRect().adjusted(1, 1, -1, -1);
    // Keeps the comparison below from passing on an empty or tiny area.
    QVERIFY(inside.width() > 400);
    QCOMPARE(shot.copy(inside), expected.copy(inside));
}

void TestPreviewWidget::captionAndSceneStandApart_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::newRow("en") << QStringLiteral("PREVIEW") << 480;
    QTest::newRow("ru") << QStringLiteral("ПРЕВЬЮ") << 480;
    QTest::newRow("hy") << QStringLiteral("ՆԱԽԱԴԻՏՈՒՄ") << 480;
    QTest::newRow("hy, narrow") << QStringLiteral("ՆԱԽԱԴԻՏՈՒՄ") << 300;
}

// The caption and the scene's name on the monitor's foot never run into each
// other, however long the caption reads in the language.
void TestPreviewWidget::captionAndSceneStandApart()
{
    QFETCH(QString, caption);
    QFETCH(int, width);
    PreviewWidget w;
    w.resize(width, 300);
    w.setCaption(caption, QColor(0, 255, 0));
    w.setSubCaption(QStringLiteral("INTERVIEW WITH THE MAYOR OF THE CITY AND HER GUESTS"));
    const QImage shot = w.grab().toImage();
    const int top = shot.height() - PreviewWidget::kCaptionHeight;
    // Both start at values that fail the checks below if no matching pixel is found.
    int captionEnd = -1;
    int sceneStart = shot.width();
    for (int y = top; y < shot.height(); ++y)
        for (int x = 8; x < shot.width() - 8; ++x) {
            // Pixels are sorted by hue: strong green belongs to the caption, and red clearly over
            // green with little blue to the scene's name. Greys such as (70, 70, 76) match
            // neither, and faint edges of letters at 60 or less are left out.
            const QColor c = shot.pixelColor(x, y);
            if (c.green() > 60 && c.red() * 3 < c.green())
                captionEnd = std::max(captionEnd, x);
            else if (c.red() > 60 && c.red() > c.green() + c.green() / 8 && c.blue() * 2 < c.red())
                sceneStart = std::min(sceneStart, x);
        }
    QVERIFY2(captionEnd > 20, "the caption is not drawn");
    QVERIFY2(sceneStart < shot.width() - 40, "the scene's name is not drawn");
    // Compares the caption's last column with the name's first one over the whole foot, so the
    // name must keep at least 6 pixels away even at a width of 300.
    QVERIFY2(sceneStart >= captionEnd + 6,
             qPrintable(QStringLiteral("the caption ends at %1, the scene's name starts at %2")
                            .arg(captionEnd)
                            .arg(sceneStart)));
}

QTEST_MAIN(TestPreviewWidget)
#include "tst_previewwidget.moc"
