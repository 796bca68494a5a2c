/*
 * Checks how the look of subtitles is read from a key such as sub|0|5|bottom|7|#ffffff and written
 * back. A row of the table holds a key, the fields parsing must give and the key written from
 * them, so it covers both directions and shows what is clamped, defaulted or lost. Looks within
 * the ranges must come back unchanged, and the design numbers must have their names.
 */
#include "studio/model/subtitlelook.h"

#include <QTest>

class TestSubtitleLook : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("design");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("top");
        QTest::addColumn<double>("edge");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("written");
        const QString defaults = QStringLiteral("sub|0|5|bottom|7|#ffffff");
        const QColor white(Qt::white);
        QTest::newRow("empty") << QString() << 0 << 5.0 << false << 7.0 << white << defaults;
        QTest::newRow("abc") << "abc" << 0 << 5.0 << false << 7.0 << white << defaults;
        // The first word must be sub exactly; otherwise the fields after it are not used, here 1
        // and 6.
        QTest::newRow("another word") << "subtitle|1|6" << 0 << 5.0 << false << 7.0 << white << defaults;
        QTest::newRow("sub alone") << "sub" << 0 << 5.0 << false << 7.0 << white << defaults;
        // Numbers outside their range go to its nearest end: design 9 to 4, size 40 to 12, edge -3
        // to 0.
        QTest::newRow("clamped") << "sub|9|40|top|-3|red" << 4 << 12.0 << true << 0.0 << QColor(Qt::red)
                                 << "sub|4|12|top|0|#ff0000";
        // A field that is there but is no number ends at the low end of its range, so size x gives
        // 2 and not the default 5. TOP in capitals is not top, and an unreadable colour gives
        // white.
        QTest::newRow("not numbers") << "sub|2|x|TOP|x|#12" << 2 << 2.0 << false << 0.0 << white
                                     << "sub|2|2|bottom|0|#ffffff";
        QTest::newRow("half size") << "sub|1|5.5" << 1 << 5.5 << false << 7.0 << white << "sub|1|5.5|bottom|7|#ffffff";
        // Empty is not the same as missing: an empty size gives 2, a missing one 5.
        QTest::newRow("empty fields") << "sub||||" << 0 << 2.0 << false << 0.0 << white << "sub|0|2|bottom|0|#ffffff";
        QTest::newRow("svg name") << "sub|3|6.25|top|12.5|gold" << 3 << 6.25 << true << 12.5 << QColor(255, 215, 0)
                                  << "sub|3|6.25|top|12.5|#ffd700";
        // The look keeps the alpha of 0x80, but the key is written with red, green and blue only,
        // which is why roundTrips() takes opaque colours.
        QTest::newRow("alpha lost") << "sub|0|5|bottom|7|#80102030" << 0 << 5.0 << false << 7.0
                                    << QColor(0x10, 0x20, 0x30, 0x80) << "sub|0|5|bottom|7|#102030";
    }
    void parse()
    {
        QFETCH(QString, key);
        QFETCH(int, design);
        QFETCH(double, size);
        QFETCH(bool, top);
        QFETCH(double, edge);
        QFETCH(QColor, color);
        QFETCH(QString, written);
        const SubtitleLook look = SubtitleLook::parse(key);
        QCOMPARE(look.design, design);
        QCOMPARE(look.sizePercent, size);
        QCOMPARE(look.top, top);
        QCOMPARE(look.edgePercent, edge);
        QCOMPARE(look.color, color);
        QCOMPARE(look.key(), written);
    }

    void defaultKey() { QCOMPARE(SubtitleLook().key(), QStringLiteral("sub|0|5|bottom|7|#ffffff")); }

    // Every look within the ranges with an opaque colour reads back as itself.
    void roundTrips()
    {
        const QList<QColor> colors{Qt::white, QColor(1, 2, 3), QColor(250, 128, 7)};
        for (int design = 0; design < SubtitleLook::kDesigns; ++design)
            for (double size : {2.0, 5.0, 5.5, 7.3, 12.0})
                for (bool top : {false, true})
                    for (double edge : {0.0, 0.1, 7.0, 33.33, 70.0})
                        for (const QColor &c : colors) {
                            SubtitleLook look;
                            look.design = design;
                            look.sizePercent = size;
                            look.top = top;
                            look.edgePercent = edge;
                            look.color = c;
                            // The key must hold enough digits for 7.3 and 33.33 to come back
                            // equal.
                            QCOMPARE(SubtitleLook::parse(look.key()), look);
                        }
    }

    void names()
    {
        QCOMPARE(subtitleLookName(0), QStringLiteral("Box behind the text"));
        QCOMPARE(subtitleLookName(1), QStringLiteral("Band across the picture"));
        QCOMPARE(subtitleLookName(2), QStringLiteral("Outline"));
        QCOMPARE(subtitleLookName(3), QStringLiteral("Soft shadow"));
        QCOMPARE(subtitleLookName(4), QStringLiteral("Yellow, cinema"));
        // A number on either side of the list gives an empty name, not the nearest one as in
        // parse().
        QVERIFY(subtitleLookName(-1).isEmpty());
        QVERIFY(subtitleLookName(5).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSubtitleLook)
#include "tst_subtitlelook.moc"
