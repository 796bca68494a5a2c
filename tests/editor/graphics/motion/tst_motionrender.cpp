// The program's --render with a motion graphic over a red still: the kind's
// colour and words, the fade before the end, a stored kind beyond the table
// and the same proportions at two output sizes.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/renderoverstill.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QtTest>

#include <cmath>

using namespace editor;

class TestMotionRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void colourAndWords();
    void fadeBeforeTheEnd();
    void storedKindBeyondTheTable();
    void sameProportionsAtTwoSizes();

private:
    Project project(QSize size, int kind, const QString &text, qint64 length = 125);
    QImage rendered(const Project &project, qint64 frame);

    testsupport::TempDataDir m_home;
};

namespace {

constexpr int kConnectTheDots = 145;

QPoint firstDot(QSize size)
{
    return QPoint(qRound(0.12 * size.width()), qRound((0.5 + 0.18 * std::sin(0.5)) * size.height()));
}

// How much of the picture the graphic covers: each pixel's distance from the
// red, so antialiased edges count by their share.
double inkCoverage(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += (255 - qRed(p) + qGreen(p) + qBlue(p)) / (3 * 255.0);
        }
    }
    return sum / (double(image.width()) * image.height());
}

int whiteIn(const QImage &image, const QRect &box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            n += QColor(image.pixel(x, y)) == QColor(Qt::white);
    }
    return n;
}

} // namespace

void TestMotionRender::initTestCase()
{
    QVERIFY(m_home.isValid());
}

Project TestMotionRender::project(QSize size, int kind, const QString &text, qint64 length)
{
    return testsupport::generatedOverRedStill(m_home, size, QStringLiteral("motion"), kind, text, length);
}

QImage TestMotionRender::rendered(const Project &project, qint64 frame)
{
    return testsupport::renderedByProgram(m_home, project, frame);
}

void TestMotionRender::colourAndWords()
{
    const QSize size(1920, 1080);
    const QImage words = rendered(project(size, kConnectTheDots, QStringLiteral("IDEA\nPLAN\nLAUNCH")), 100);
    QCOMPARE(words.size(), size);
    const QPoint dot = firstDot(size);
    QCOMPARE(QColor(words.pixel(dot)), MotionGraphics::colour(kConnectTheDots));
    QCOMPARE(QColor(words.pixel(dot + QPoint(0, 11))), QColor(Qt::white));
    QCOMPARE(QColor(words.pixel(10, 10)), QColor(Qt::red));
    // "IDEA" stands above the first dot; without words nothing does.
    const QRect label(dot.x() - 60, dot.y() - 59 - 20, 120, 40);
    QVERIFY(whiteIn(words, label) > 50);
    const QImage none = rendered(project(size, kConnectTheDots, QStringLiteral("\n\n")), 100);
    QCOMPARE(whiteIn(none, label), 0);
}

void TestMotionRender::fadeBeforeTheEnd()
{
    const QSize size(1920, 1080);
    // 0.24 s before the end the white ring around the first dot lies 48 % over the red.
    const QImage image = rendered(project(size, kConnectTheDots, QStringLiteral("A\nB\nC")), 125 - 6);
    const QColor got(image.pixel(firstDot(size) + QPoint(0, 11)));
    QCOMPARE(got.red(), 255);
    QVERIFY2(qAbs(got.green() - 0.48 * 255) <= 1.5, qPrintable(got.name()));
    QVERIFY2(qAbs(got.blue() - 0.48 * 255) <= 1.5, qPrintable(got.name()));
    // Half a second before the end it is whole.
    const QImage whole = rendered(project(size, kConnectTheDots, QStringLiteral("A\nB\nC")), 125 - 13);
    QCOMPARE(QColor(whole.pixel(firstDot(size) + QPoint(0, 11))), QColor(Qt::white));
}

void TestMotionRender::storedKindBeyondTheTable()
{
    const QSize size(320, 180);
    const QImage beyond = rendered(project(size, 999, QStringLiteral("A\nB")), 50);
    const QImage last = rendered(project(size, 367, QStringLiteral("A\nB")), 50);
    QCOMPARE(beyond.size(), size);
    QCOMPARE(beyond, last);
}

void TestMotionRender::sameProportionsAtTwoSizes()
{
    const QString text = QStringLiteral("IDEA\nPLAN\nLAUNCH");
    const QImage small = rendered(project(QSize(1280, 720), kConnectTheDots, text), 100);
    const QImage large = rendered(project(QSize(1920, 1080), kConnectTheDots, text), 100);
    const double a = inkCoverage(small);
    const double b = inkCoverage(large);
    QVERIFY(a > 0.001);
    QVERIFY2(qAbs(a - b) / b < 0.03, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
}

QTEST_GUILESS_MAIN(TestMotionRender)
#include "tst_motionrender.moc"
