/*
 * Checks how a font family named by a design leads to one that can be drawn. The name is sorted
 * into a slot, and the resulting list starts with the name itself, includes the slot's own family
 * and ends in one shared last resort. Further tests build fonts and check the family Qt settles on
 * and the limits on size and weight.
 */
#include "common/fontfallback.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

class TestFontFallback : public QObject
{
    Q_OBJECT
private slots:
    void slotOfFamily_data();
    void slotOfFamily();
    void missingFamiliesLandOnTheirSlot_data();
    void missingFamiliesLandOnTheirSlot();
    void designFontClamps();
};

void TestFontFallback::slotOfFamily_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("slot");
    QTest::newRow("segoe") << "Segoe UI" << int(FontSlot::Sans);
    QTest::newRow("empty") << "" << int(FontSlot::Sans);
    QTest::newRow("bahnschrift") << "Bahnschrift" << int(FontSlot::Condensed);
    QTest::newRow("arial narrow") << "Arial Narrow" << int(FontSlot::Condensed);
    QTest::newRow("consolas") << "Consolas" << int(FontSlot::Mono);
    QTest::newRow("courier") << "Courier New" << int(FontSlot::Mono);
    QTest::newRow("georgia") << "Georgia" << int(FontSlot::Serif);
    QTest::newRow("times") << "Times New Roman" << int(FontSlot::Serif);
    // The name contains both words, so "Sans" has to win over "Serif".
    QTest::newRow("sans serif is sans") << "Microsoft Sans Serif" << int(FontSlot::Sans);
}

void TestFontFallback::slotOfFamily()
{
    QFETCH(QString, family);
    QFETCH(int, slot);
    QCOMPARE(int(fontSlotOf(family)), slot);
    const QStringList families = fontFamiliesFor(family);
    QCOMPARE(families.last(), QStringLiteral("DejaVu Sans"));
    QVERIFY(families.contains(fontSlotFamily(FontSlot(slot))));
    // With no family asked for, nothing has to come first.
    if (!family.isEmpty())
        QCOMPARE(families.first(), family);
}

void TestFontFallback::missingFamiliesLandOnTheirSlot_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("installed");
    QTest::newRow("sans") << "Segoe UI" << "DejaVu Sans";
    QTest::newRow("mono") << "Consolas" << "DejaVu Sans Mono";
    QTest::newRow("serif") << "Georgia" << "DejaVu Serif";
}

void TestFontFallback::missingFamiliesLandOnTheirSlot()
{
    QFETCH(QString, family);
    QFETCH(QString, installed);
    const QFont font = designFont(family, 40, 700);
    // QFontInfo reports the font really matched, where QFont would repeat the name asked for. The
    // asked families must be absent and the DejaVu fonts installed.
    QCOMPARE(QFontInfo(font).family(), installed);
}

void TestFontFallback::designFontClamps()
{
    // Size 0.2 is raised to 1 pixel and weight 5000 lowered to 1000, the highest Qt accepts.
    QFont font = designFont("Segoe UI", 0.2, 5000, true);
    QCOMPARE(font.pixelSize(), 1);
    QCOMPARE(int(font.weight()), 1000);
    QVERIFY(font.italic());
    QCOMPARE(font.hintingPreference(), QFont::PreferNoHinting);
    // Sizes are rounded, not cut: 33.5 becomes 34.
    QCOMPARE(designFont("Segoe UI", 33.5, 600).pixelSize(), 34);
    // NaN compares false with everything, yet it must still end at the smallest size.
    QCOMPARE(designFont("Segoe UI", qQNaN(), 600).pixelSize(), 1);
}

QTEST_MAIN(TestFontFallback)
#include "tst_fontfallback.moc"
