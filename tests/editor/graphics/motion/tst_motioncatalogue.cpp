// The catalogue of motion-graphic kinds: counts, limits, names, hints and samples.

#include "editor/graphics/motion/motiongraphics.h"

#include <QtTest>

using namespace editor;

class TestMotionCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void countsAddUp();
    void categories_data();
    void categories();
    void kinds_data();
    void kinds();
    void categoryTexts_data();
    void categoryTexts();
    void everyColourOpaqueAndLookIndexFollowsTheTable();
};

void TestMotionCatalogue::countsAddUp()
{
    QCOMPARE(MotionGraphics::count(), 368);
    int sum = 0;
    for (int c = 0; c < 24; ++c)
        sum += MotionGraphics::kindsIn(c);
    QCOMPARE(sum, 368);
}

void TestMotionCatalogue::categories_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("first");
    QTest::newRow("2D motion graphics") << 0 << 20 << 0;
    QTest::newRow("3D typography") << 3 << 20 << 60;
    QTest::newRow("Path animation") << 7 << 20 << 140;
    QTest::newRow("Type showcase") << 15 << 9 << 300;
    QTest::newRow("Path tools") << 16 << 1 << 309;
    QTest::newRow("Callouts") << 17 << 8 << 310;
    QTest::newRow("Type motion") << 21 << 10 << 342;
    QTest::newRow("Bar charts") << 23 << 8 << 360;
    QTest::newRow("24 is no category") << 24 << 0 << 0;
    QTest::newRow("-1 is no category") << -1 << 0 << 0;
}

void TestMotionCatalogue::categories()
{
    QFETCH(int, category);
    QFETCH(int, kinds);
    QFETCH(int, first);
    int at = -7;
    QCOMPARE(MotionGraphics::kindsIn(category, &at), kinds);
    QCOMPARE(at, first);
    QCOMPARE(MotionGraphics::kindsIn(category, nullptr), kinds);
}

void TestMotionCatalogue::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("colour");
    QTest::newRow("-5 reads as 0") << -5 << 0 << "Shape burst"
                                   << "JORV" << 5.0 << "#d99a2b";
    QTest::newRow("0") << 0 << 0 << "Shape burst"
                       << "JORV" << 5.0 << "#d99a2b";
    QTest::newRow("Confetti") << 11 << 0 << "Confetti"
                              << "SUMMER\nOut now" << 6.0 << "#d99a2b";
    QTest::newRow("empty sample") << 120 << 6 << "Circle square triangle"
                                  << "" << 5.0 << "#d99a2b";
    QTest::newRow("Connect the dots") << 145 << 7 << "Connect the dots"
                                      << "IDEA\nPLAN\nLAUNCH" << 5.0 << "#d99a2b";
    QTest::newRow("Sine travellers") << 155 << 7 << "Sine travellers"
                                     << "" << 5.0 << "#d99a2b";
    QTest::newRow("Word roller") << 300 << 15 << "Word roller"
                                 << "WHAT WE DO\nWE\nDESIGN\nBUILD\nEXPLORE\nLAUNCH\nGROW\nSHARE" << 8.0 << "#e8a317";
    QTest::newRow("Split-flap board") << 307 << 15 << "Split-flap board"
                                      << QString::fromUtf8("GREETINGS\nԲԱՐԵՎ\nHELLO\nПРИВЕТ\nCIAO\nOLÁ\nSALUT") << 8.0
                                      << "#2f5bea";
    QTest::newRow("Path tools") << 309 << 16 << "Path tools"
                                << QString::fromUtf8(
                                       "Still drawing paths by hand?\nDraw it once\nCurves in one click\nFly along the "
                                       "path\nMerge · Subtract · Intersect\nSpace them along the path\nJORV | EDITOR")
                                << 14.0 << "#ff8c1a";
    QTest::newRow("Midnight drive") << 318 << 18 << "Midnight drive"
                                    << "Old Town\nRiverside\n2.4 km\n9 min" << 10.0 << "#3ff2d0";
    QTest::newRow("Word by word") << 335 << 20 << "Word by word"
                                  << "EVERY WORD\nGETS ITS MOMENT\n\n"
                                  << 6.0 << "#ffc531";
    QTest::newRow("Speed echo") << 350 << 21 << "Speed echo"
                                << "FAST FASTER NOW" << 5.0 << "#ff4d6d";
    QTest::newRow("400 reads as 367") << 400 << 23 << "Neon outline"
                                      << "Night traffic\n22:00 40; 23:00 65; 00:00 90; 01:00 55; 02:00 30" << 6.0
                                      << "#35c6ff";
}

void TestMotionCatalogue::kinds()
{
    QFETCH(int, kind);
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(QString, sample);
    QFETCH(double, seconds);
    QFETCH(QString, colour);
    QCOMPARE(MotionGraphics::category(kind), category);
    QCOMPARE(MotionGraphics::name(kind), name);
    QCOMPARE(MotionGraphics::sampleText(kind), sample);
    QCOMPARE(MotionGraphics::seconds(kind), seconds);
    QCOMPARE(MotionGraphics::colour(kind), QColor(colour));
}

void TestMotionCatalogue::categoryTexts_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kindForHint");
    QTest::addColumn<QString>("hintStart");
    QTest::newRow("0") << 0 << "2D motion graphics" << 0 << "Line 1: the word in the middle.";
    QTest::newRow("24 reads as 23") << 24 << "Bar charts" << 367 << "Line 1: the title. Line 2: the data";
    QTest::newRow("-1 reads as 0") << -1 << "2D motion graphics" << -1 << "Line 1: the word in the middle.";
    QTest::newRow("16 by kind 309") << 16 << "Path tools" << 309 << "Lines 1 to 6: the caption of each step;";
}

void TestMotionCatalogue::categoryTexts()
{
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(int, kindForHint);
    QFETCH(QString, hintStart);
    QCOMPARE(MotionGraphics::categoryName(category), name);
    QVERIFY(!MotionGraphics::categoryDescription(category).isEmpty());
    QVERIFY2(MotionGraphics::hint(kindForHint).startsWith(hintStart), qPrintable(MotionGraphics::hint(kindForHint)));
}

void TestMotionCatalogue::everyColourOpaqueAndLookIndexFollowsTheTable()
{
    int previous = 0;
    for (int k = 0; k < MotionGraphics::count(); ++k) {
        QCOMPARE(MotionGraphics::colour(k).alpha(), 255);
        const int c = MotionGraphics::category(k);
        QVERIFY(c >= previous);
        previous = c;
        int first = 0;
        MotionGraphics::kindsIn(c, &first);
        QCOMPARE(MotionGraphics::lookIndex(k), k - first);
        QVERIFY(MotionGraphics::seconds(k) > 0);
        QVERIFY(!MotionGraphics::name(k).isEmpty());
    }
    QCOMPARE(MotionGraphics::lookIndex(286), 6);
    QCOMPARE(MotionGraphics::lookIndex(-3), 0);
}

QTEST_GUILESS_MAIN(TestMotionCatalogue)
#include "tst_motioncatalogue.moc"
