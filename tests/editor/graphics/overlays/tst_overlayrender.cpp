// The program's --render with overlay and motion clips over a red still:
// the cinema bars, the solid and gradient colours, the null layer, the
// underline at two output sizes, and motion looks of the new categories
// drawing over the still with their text fallbacks.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/overlays/overlays.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/renderoverstill.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QtTest>

#include <cmath>

using namespace editor;

// Renders small projects through the program itself and checks pixels of one chosen frame.
// project() puts a generated clip over a red still, rendered() has the program draw a frame of it,
// and both work in the data directory m_home. The ground is pure red, so an untouched pixel reads
// exactly red and any green or blue comes from the clip under test.
class TestOverlayRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cinemaBars();
    void solidGradientAndNull();
    void underlineAtTwoSizes_data();
    void underlineAtTwoSizes();
    void motionLooksOverTheStill_data();
    void motionLooksOverTheStill();

private:
    // 125 frames is the usual length; the generator decides whether kind is read as an overlay or,
    // with "motion", as a motion look.
    Project project(QSize size, int kind, const QString &text, qint64 length = 125,
                    const QString &generator = QStringLiteral("overlay"));
    QImage rendered(const Project &project, qint64 frame);

    testsupport::TempDataDir m_home;
};

void TestOverlayRender::initTestCase()
{
    // A failure here keeps Qt Test from running the other tests, which all need this directory.
    QVERIFY(m_home.isValid());
}

Project TestOverlayRender::project(QSize size, int kind, const QString &text, qint64 length, const QString &generator)
{
    return testsupport::generatedOverRedStill(m_home, size, generator, kind, text, length);
}

QImage TestOverlayRender::rendered(const Project &project, qint64 frame)
{
    return testsupport::renderedByProgram(m_home, project, frame);
}

void TestOverlayRender::cinemaBars()
{
    // (1080 - 1920 / 2.39) / 2 = 138.3 rows of black at the top and bottom, red between.
    const QImage image = rendered(project(QSize(1920, 1080), 5, QString()), 50);
    QCOMPARE(image.size(), QSize(1920, 1080));
    QCOMPARE(QColor(image.pixel(960, 0)), QColor(Qt::black));
    // Row 138 is only partly covered, so the checks use the rows on either side of it.
    QCOMPARE(QColor(image.pixel(960, 137)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(960, 139)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(960, 540)), QColor(Qt::red));
    // The lower bar starts at 1080 - 138.3 = 941.7, which makes row 942 its first fully black one.
    QCOMPARE(QColor(image.pixel(960, 1079 - 137)), QColor(Qt::black));
}

void TestOverlayRender::solidGradientAndNull()
{
    const QSize size(640, 360);
    QCOMPARE(QColor(rendered(project(size, 24, QString()), 50).pixel(320, 180)), QColor(30, 167, 255));
    const QImage gradient = rendered(project(size, 25, QString()), 50);
    // darker(260) divides the brightness by 2.6. The gradient runs from the top left corner to the
    // bottom right one, and 3 levels of slack cover rounding and pixels that lie just inside its
    // ends.
    const QColor start = Overlays::defaultColour(25), end = start.darker(260);
    const QColor first(gradient.pixel(0, 0)), last(gradient.pixel(639, 359));
    QVERIFY(std::abs(first.red() - start.red()) <= 3 && std::abs(first.blue() - start.blue()) <= 3);
    QVERIFY(std::abs(last.red() - end.red()) <= 3 && std::abs(last.blue() - end.blue()) <= 3);
    const QImage null = rendered(project(size, 26, QString()), 50);
    // A layer that draws nothing must leave the still as it is, in the middle and near the corner.
    QCOMPARE(QColor(null.pixel(320, 180)), QColor(Qt::red));
    QCOMPARE(QColor(null.pixel(3, 3)), QColor(Qt::red));
}

void TestOverlayRender::underlineAtTwoSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1080p") << QSize(1920, 1080);
    QTest::newRow("720p") << QSize(1280, 720);
}

void TestOverlayRender::underlineAtTwoSizes()
{
    // Eight reference pixels high: 8 at 1080p, 5.3 at 720p.
    QFETCH(QSize, size);
    const QImage image = rendered(project(size, 15, QString()), 50);
    // Adds up coverage along the middle column, so that soft edges count as parts of a row: red
    // has no green, the line's colour has 166, and a pixel with 83 is half a row.
    double rows = 0;
    for (int y = 0; y < size.height(); ++y) {
        const QColor p(image.pixel(size.width() / 2, y));
        rows += (p.green() - 0) / double(QColor(245, 166, 35).green());
    }
    // At 1280 wide the expected height is 8 * 1280 / 1920 = 5.33 rows.
    QVERIFY2(std::abs(rows - 8.0 * size.width() / 1920) < 0.7, qPrintable(QString::number(rows)));
}

void TestOverlayRender::motionLooksOverTheStill_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("fallback");
    QTest::newRow("2D motion graphics") << 0 << 18 << "JORV";
    QTest::newRow("3D motion graphics") << 1 << 19 << "";
    QTest::newRow("Kinetic typography") << 2 << 0 << "JORV";
    QTest::newRow("Logo animation") << 4 << 6 << "JORV";
    QTest::newRow("Particle typography") << 5 << 0 << "JORV";
    QTest::newRow("Shape morphing") << 6 << 0 << "";
    QTest::newRow("Character animation") << 9 << 8 << "Look!";
    QTest::newRow("3D object animation") << 13 << 1 << "";
}

void TestOverlayRender::motionLooksOverTheStill()
{
    QFETCH(int, category);
    QFETCH(int, look);
    QFETCH(QString, fallback);
    int first = 0;
    // Looks are numbered within their category; kindsIn() supplies the category's first kind, to
    // which the look is added.
    MotionGraphics::kindsIn(category, &first);
    const QSize size(480, 270);
    const QImage empty = rendered(project(size, first + look, QString(), 125, QStringLiteral("motion")), 60);
    int drawn = 0;
    // Every second pixel both ways, 240 x 135 samples; more than 50 must differ from the red
    // ground.
    for (int y = 0; y < size.height(); y += 2)
        for (int x = 0; x < size.width(); x += 2)
            drawn += QColor(empty.pixel(x, y)) != QColor(Qt::red);
    QVERIFY(drawn > 50);
    // Rendering with the fallback typed in must give the very picture that no text gave.
    if (!fallback.isEmpty())
        QCOMPARE(empty, rendered(project(size, first + look, fallback, 125, QStringLiteral("motion")), 60));
}

QTEST_MAIN(TestOverlayRender)
#include "tst_overlayrender.moc"
