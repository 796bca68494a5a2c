// The program's --render with a bar chart over a red still: the still shows
// wherever the chart leaves it, and a data line without numbers leaves the
// still exactly as it was.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/renderoverstill.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QtTest>

using namespace editor;

class TestBarChartRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chartOverTheStill();
    void noNumberLeavesTheStill();

private:
    Project project(QSize size, int kind, const QString &text, qint64 length = 150);
    QImage rendered(const Project &project, qint64 frame);

    testsupport::TempDataDir m_home;
};

namespace {

int classicColumns()
{
    int first = -1;
    MotionGraphics::kindsIn(23, &first);
    return first;
}

} // namespace

void TestBarChartRender::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(classicColumns() >= 0);
}

Project TestBarChartRender::project(QSize size, int kind, const QString &text, qint64 length)
{
    return testsupport::generatedOverRedStill(m_home, size, QStringLiteral("motion"), kind, text, length);
}

QImage TestBarChartRender::rendered(const Project &project, qint64 frame)
{
    return testsupport::renderedByProgram(m_home, project, frame);
}

void TestBarChartRender::chartOverTheStill()
{
    const QSize size(1920, 1080);
    // Two flat bars of 40 and 80 on an axis to 80: the first fills 0.5 to 0.8 of the height.
    const QImage image = rendered(project(size, classicColumns(), QStringLiteral("Sales\nA 40; B 80")), 100);
    QCOMPARE(image.size(), size);
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(1900, 1070)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(qRound(0.31 * 1920), qRound(0.7 * 1080))), MotionGraphics::colour(classicColumns()));
    QCOMPARE(QColor(image.pixel(qRound(0.31 * 1920), qRound(0.45 * 1080))), QColor(Qt::red));
}

void TestBarChartRender::noNumberLeavesTheStill()
{
    const QSize size(640, 360);
    for (int look = 0; look < 8; ++look) {
        const QImage image = rendered(project(size, classicColumns() + look, QStringLiteral("Title\nno numbers")), 100);
        QCOMPARE(image.size(), size);
        QImage red(size, QImage::Format_RGB32);
        red.fill(Qt::red);
        QCOMPARE(image, red);
    }
}

QTEST_GUILESS_MAIN(TestBarChartRender)
#include "tst_barchartrender.moc"
