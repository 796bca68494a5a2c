/*
 * Tests the strand simulation behind hair and grass. Most tests set the fields of an afx::Hair and
 * call advanceTo(), which creates the strands on the first call and moves them on later ones.
 * Settings such as width and grass therefore have to be in place before that call. The last test
 * draws through afx::runSimulation instead.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/hair.h"
#include "editor/effects/vfx/simulation.h"

#include <QtTest>

using namespace editor;

class TestHair : public QObject
{
    Q_OBJECT

private slots:
    void strandCount_data();
    void strandCount();
    void rootsAndDirection_data();
    void rootsAndDirection();
    void drawsOnItsOwnPicture();
};

void TestHair::strandCount_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<int>("strands");
    QTest::newRow("width 5") << 0.05f << 80;
    QTest::newRow("default 30") << 0.3f << 180;
    QTest::newRow("width 100") << 1.f << 460;
}

// The rows fit 60 + 400 * width: 0.05 gives 80, 0.3 gives 180 and 1 gives 460. Nine points make
// eight segments per strand.
void TestHair::strandCount()
{
    QFETCH(float, width);
    QFETCH(int, strands);
    afx::Hair hair;
    hair.width = width;
    hair.advanceTo(0);
    QCOMPARE(int(hair.strands.size()), strands);
    for (const afx::HairStrand &s : hair.strands)
        QCOMPARE(int(s.points.size()), 9);
}

void TestHair::rootsAndDirection_data()
{
    QTest::addColumn<bool>("grass");
    QTest::newRow("hair hangs from an arc") << false;
    QTest::newRow("grass stands on a line") << true;
}

void TestHair::rootsAndDirection()
{
    QFETCH(bool, grass);
    afx::Hair hair;
    hair.grass = grass;
    hair.advanceTo(0);
    std::vector<QPointF> roots;
    for (const afx::HairStrand &s : hair.strands) {
        roots.push_back(s.points[0]);
        if (grass)
            QCOMPARE(s.points[0].y(), double(hair.rootY));
        else
            QVERIFY(s.points[0].y() <= hair.rootY);
        // Picture y grows downwards, so a grass tip has a smaller y than its root and a hair tip a
        // larger one.
        QVERIFY(grass ? s.points[8].y() < s.points[0].y() : s.points[8].y() > s.points[0].y());
    }
    hair.advanceTo(2.0);
    for (size_t k = 0; k < roots.size(); ++k) {
        QCOMPARE(hair.strands[k].points[0], roots[k]);
        // Every segment keeps its length after the passes.
        const QPointF d = hair.strands[k].points[8] - hair.strands[k].points[7];
        // With eight segments each is length / 8, hence 0.125. The last one is measured, at the
        // free end; 0.02 allows for what the passes leave over.
        QVERIFY(std::abs(std::hypot(d.x(), d.y()) - hair.length * 0.125) < 0.02);
    }
    // The wind (0.3, to the right) leans the tips right of where they began.
    double lean = 0;
    for (const afx::HairStrand &s : hair.strands)
        lean += s.points[8].x() - s.points[0].x();
    // The lean is summed over the strands, so single ones may still point left.
    QVERIFY(lean > 0);
}

void TestHair::drawsOnItsOwnPicture()
{
    FxTool tool = afx::defaultTool(afx::toolIndex(QStringLiteral("hairSim")));
    QImage picture(192, 108, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.scale = 0.1;
    c.clipId = 1234;
    QVERIFY(afx::runSimulation(c));
    // Two heights are tried because a gap between strands may fall on one of them.
    QVERIFY(picture.pixel(96, 40) != 0u || picture.pixel(96, 45) != 0u);
    QCOMPARE(picture.pixel(5, 100), 0u);
}

QTEST_MAIN(TestHair)
#include "tst_hair.moc"
