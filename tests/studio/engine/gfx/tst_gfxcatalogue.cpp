/*
 * Checks the lookups that turn a graphics type number into its validity, section, name and field
 * labels. Most tests compare single numbers with tables of expected answers, while one walks
 * through every category and ties the counts, type numbers and names together. The expected texts
 * and totals are literal, so a change to the catalogue has to be matched here.
 */
#include "studio/engine/gfx/gfxcatalogue.h"

#include <QTest>

class TestGfxCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void extendedTypes_data();
    void extendedTypes();
    void sections_data();
    void sections();
    void names_data();
    void names();
    void fieldLabels_data();
    void fieldLabels();
    void sectionSizes();
    void predicates();
};

void TestGfxCatalogue::extendedTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("valid");
    // The rows sit on both sides of the range ends: 999 and 1000, 1054 and 1055, 1919 and 1920,
    // 2019 and 2020.
    for (int t : {1000, 1054, 1919, 2019})
        QTest::newRow(qPrintable(QString::number(t))) << t << true;
    for (int t : {999, 1055, 1135, 1740, 1850, 1920, 2020, 2100})
        QTest::newRow(qPrintable(QString::number(t))) << t << false;
}

void TestGfxCatalogue::extendedTypes()
{
    QFETCH(int, type);
    QFETCH(bool, valid);
    QCOMPARE(gfxIsExtendedType(type), valid);
}

void TestGfxCatalogue::sections_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("section");
    QTest::newRow("9") << 9 << 0;
    QTest::newRow("10") << 10 << 1;
    QTest::newRow("16") << 16 << 1;
    QTest::newRow("17") << 17 << 2;
    QTest::newRow("26") << 26 << 2;
    QTest::newRow("1305") << 1305 << 3;
    QTest::newRow("2019") << 2019 << 10;
    // A number that belongs to no design still gets a section, 2, rather than an error value.
    QTest::newRow("invalid") << 1056 << 2;
}

void TestGfxCatalogue::sections()
{
    QFETCH(int, type);
    QFETCH(int, section);
    QCOMPARE(gfxSectionOf(type), section);
}

void TestGfxCatalogue::names_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    const QString dot = QStringLiteral(" \u00b7 ");
    QTest::newRow("basic") << 24 << "Score";
    // Numbers without a design give an empty name; 27 comes straight after the last basic design,
    // 26.
    QTest::newRow("27") << 27 << "";
    QTest::newRow("1056") << 1056 << "";
    QTest::newRow("first effect") << 1000 << "Glow dust";
    QTest::newRow("last effect") << 1054 << "Heartbeat";
    QTest::newRow("before broadcast") << 1736 << "Before the broadcast" + dot + "Ring";
    QTest::newRow("big window") << 1918 << "Big window" + dot + "Dark";
    QTest::newRow("donation") << 2019 << "Neon" + dot + "Arctic";
    QTest::newRow("title") << 1203 << "Blade" + dot + "Royal";
    QTest::newRow("sport") << 1812 << "Tennis" + dot + "Player";
}

void TestGfxCatalogue::names()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(gfxTemplateName(type), name);
}

void TestGfxCatalogue::fieldLabels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("effect") << 5 << 0 << "";
    QTest::newRow("countdown") << 13 << 1 << "Line below";
    // Field numbers are not confined to 0 to 2: type 17 must answer field 5 with a real label.
    QTest::newRow("third asked by 5") << 17 << 5 << "In the square (optional)";
    QTest::newRow("ticker") << 1300 << 0 << "Running text (separate items with |)";
    QTest::newRow("hashtag") << 1525 << 2 << "";
    QTest::newRow("timer note") << 1710 << 2 << "Note";
    QTest::newRow("tennis score") << 1810 << 2 << "";
    QTest::newRow("football score") << 1800 << 2 << "Period | clock | extra (shot clock, fouls)";
    QTest::newRow("chess") << 1832 << 2 << "Clocks (mm:ss | mm:ss)";
    QTest::newRow("effect extended") << 1010 << 1 << "";
}

void TestGfxCatalogue::fieldLabels()
{
    QFETCH(int, type);
    QFETCH(int, field);
    QFETCH(QString, label);
    QCOMPARE(gfxFieldLabel(type, field), label);
}

void TestGfxCatalogue::sectionSizes()
{
    int total = 0;
    for (int c = 0; c < kGfxCategoryCount; ++c) {
        const int n = gfxExtendedCount(c);
        total += n;
        // The last index must be valid and the next one invalid, which pins the exact end of each
        // category and shows that its numbers do not run on into another one.
        QVERIFY(gfxIsExtendedType(gfxExtendedType(c, n - 1)));
        QVERIFY(!gfxIsExtendedType(gfxExtendedType(c, n)));
        for (int i = 0; i < n; ++i)
            QVERIFY2(!gfxTemplateName(gfxExtendedType(c, i)).isEmpty(), qPrintable(QString::number(i)));
        QVERIFY(!gfxCategoryName(c).isEmpty());
        QVERIFY(gfxSectionSourceName(c).startsWith(QLatin1String("GFX ")));
    }
    // The total catches a design added to or dropped from a category even when the checks in the
    // loop still hold.
    QCOMPARE(total, 415);
    QVERIFY(gfxCategoryName(11).isEmpty());
    QCOMPARE(gfxMotionNames().size(), kGfxMotionCount);
    // QCOMPARE allows doubles a tiny relative difference, so these need not match bit for bit.
    QCOMPARE(gfxBandHeight(3), 0.075);
    QCOMPARE(gfxBandHeight(7), 0.125);
    QCOMPARE(gfxBandHeight(2), 0.15);
}

void TestGfxCatalogue::predicates()
{
    QVERIFY(gfxSportCountsDown(1805));
    // 1829 and 1830 are neighbours with opposite answers, so a boundary that slips by one fails
    // here.
    QVERIFY(gfxSportCountsDown(1829));
    QVERIFY(!gfxSportCountsDown(1800));
    QVERIFY(!gfxSportCountsDown(1830));
    QVERIFY(gfxIsNextVideoType(1900));
    // A valid type need not have motions: 1919 is accepted as an extended type above yet must
    // answer no.
    QVERIFY(!gfxHasMotions(1919));
    QVERIFY(gfxHasMotions(17));
    QVERIFY(gfxIsCornerType(25));
    QVERIFY(!gfxIsCornerType(23));
}

// Nothing here draws, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestGfxCatalogue)
#include "tst_gfxcatalogue.moc"
