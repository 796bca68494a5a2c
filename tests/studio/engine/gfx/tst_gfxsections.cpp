/*
 * Pins down rules that sit around the drawing: which type numbers belong to which section, what a
 * stored document may contain, when an item leaves the air, and how sport scores and clocks are
 * edited as text. The type number drives nearly everything, as section, sport family, controls and
 * field editors are looked up from it. GfxOnAir is addressed by section number and is handed the
 * time in milliseconds by its caller, which lets the tests step time by hand. Each slot builds its
 * own objects, so none depends on another having run. Where a slot has a table, QTEST compares a
 * result with the named column of the current row.
 */
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxsections.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

class TestGfxSections : public QObject
{
    Q_OBJECT

private slots:
    void typesOfSection_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("effects") << 0 << 65 << 0 << 1054;
        // The 42 intros are the seven basic types 10 to 16 plus the 35 types 1100 to 1134, so a
        // section's numbers are ordered but not contiguous.
        QTest::newRow("intros") << 1 << 42 << 10 << 1134;
        QTest::newRow("titles") << 2 << 65 << 17 << 1254;
        QTest::newRow("tickers") << 3 << 35 << 1300 << 1334;
        QTest::newRow("timers") << 7 << 40 << 1700 << 1739;
        QTest::newRow("sport") << 8 << 50 << 1800 << 1849;
        QTest::newRow("donations") << 10 << 20 << 2000 << 2019;
        // Section numbers outside 0 to 10 give an empty list instead of failing.
        QTest::newRow("below") << -1 << 0 << 0 << 0;
        QTest::newRow("above") << 11 << 0 << 0 << 0;
    }
    void typesOfSection()
    {
        QFETCH(int, section);
        QFETCH(int, count);
        const QList<int> types = gfxTypesOfSection(section);
        QCOMPARE(types.size(), count);
        // first() and last() must not be called on an empty list, so the rows without types stop
        // here.
        if (count == 0)
            return;
        QTEST(types.first(), "first");
        QTEST(types.last(), "last");
        // Strictly rising numbers also rule out duplicates, and the loop after this one checks
        // that gfxSectionOf agrees with the list in the other direction.
        for (int i = 1; i < types.size(); ++i)
            QVERIFY(types[i] > types[i - 1]);
        for (int t : types)
            QCOMPARE(gfxSectionOf(t), section);
    }

    void introTypesInOrder()
    {
        QList<int> expected{10, 11, 12, 13, 14, 15, 16};
        for (int k = 0; k < 35; ++k)
            expected.append(1100 + k);
        QCOMPARE(gfxTypesOfSection(1), expected);
    }

    void selectableType_data()
    {
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // A negative number is held to 0, while the other invalid numbers here, even 1056 from the
        // extended range, fall back to 26.
        QTest::newRow("-5") << -5 << 0;
        QTest::newRow("40") << 40 << 26;
        QTest::newRow("99") << 99 << 26;
        QTest::newRow("1205") << 1205 << 1205;
        QTest::newRow("1056 invalid extended") << 1056 << 26;
        QTest::newRow("12") << 12 << 12;
    }
    void selectableType()
    {
        QFETCH(int, in);
        QTEST(gfxSelectableType(in), "out");
        // A type is valid exactly when holding it to the selectable ones leaves it unchanged, so
        // the two functions have to be altered together.
        QCOMPARE(gfxIsValidType(in), in == gfxSelectableType(in));
    }

    // An item stored under an invalid type never replaces the item of the
    // type it would be held to, whatever the order of the members.
    void invalidStoredTypesAreDropped()
    {
        GfxItem mine = GfxItem::defaults(26);
        mine.text1 = QStringLiteral("Operator's own");
        GfxItem stray = GfxItem::defaults(26);
        stray.text1 = QStringLiteral("stray");
        QJsonObject strayObject = stray.toJsonObject();
        // Here name and stored number agree on 99, but 99 is no valid type. If it were held to 26,
        // as gfxSelectableType does, this item would compete with the operator's own.
        strayObject.insert(QStringLiteral("style"), 99);
        QJsonObject renamed = stray.toJsonObject(); // type 26 under another name
        // Only the first member may survive: the second has an invalid type, the third is named 3
        // but holds type 26, and the last is not an object. QJsonObject sorts its keys, so the bad
        // members come after "26" and a reader that let the last one win would lose the operator's
        // text.
        const QJsonObject root{{QStringLiteral("26"), mine.toJsonObject()},
                               {QStringLiteral("99"), strayObject},
                               {QStringLiteral("3"), renamed},
                               {QStringLiteral("5"), QStringLiteral("not an item")}};
        GfxItemStore store = GfxItemStore::fromDocument(QJsonDocument(root).toJson(QJsonDocument::Compact));
        QCOMPARE(store.types(), QList<int>{26});
        QCOMPARE(store.item(26).text1, QStringLiteral("Operator's own"));

        // The written document keeps one member per type, named by it.
        const QJsonObject written = QJsonDocument::fromJson(store.toDocument()).object();
        QCOMPARE(written.keys(), QStringList{QStringLiteral("26")});
        QCOMPARE(GfxItemStore::fromDocument(store.toDocument()).item(26), store.item(26));
    }

    void brokenDocumentsStartEmpty_data()
    {
        QTest::addColumn<QByteArray>("json");
        // No bytes at all, a root that is not an object, and an object cut off in the middle each
        // give an empty store rather than an error.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("garbage") << QByteArray("{\"1\":");
    }
    void brokenDocumentsStartEmpty()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(GfxItemStore::fromDocument(json).size(), 0);
    }

    // Steady milliseconds of each step; the intro lasts 4000 ms.
    void introLeavesByItself()
    {
        GfxOnAir air;
        GfxItem intro = GfxItem::defaults(12);
        intro.durationMs = 4000;
        QVERIFY(air.take(intro, 0));
        // The deadline is inclusive: at 3999 ms nothing leaves, at 4000 ms expire() reports
        // section 1 and the intro is off air.
        QVERIFY(air.expire(3999).isEmpty());
        QCOMPARE(air.expire(4000), QList<int>{1});
        QVERIFY(!air.isOnAir(1));

        QVERIFY(air.take(intro, 10000));
        // Taking an item that is already on air restarts its time, so the deadline moves from
        // 14000 to 17000.
        QVERIFY(air.take(intro, 13000)); // retaken at 3000 ms
        QVERIFY(air.expire(16999).isEmpty());
        QCOMPARE(*air.nextDeadline(), 17000);
        QCOMPARE(air.expire(17000), QList<int>{1});

        QVERIFY(air.take(intro, 20000));
        // Taking off by hand must also drop the old deadline of 24000. If it were kept, the second
        // run would end early and the check at 25999 would fail.
        QVERIFY(air.takeOff(1)); // by hand at 1000 ms
        QVERIFY(air.take(intro, 22000));
        QVERIFY(air.expire(25999).isEmpty());
        QCOMPARE(air.expire(26000), QList<int>{1});
    }

    void titlesStayAndIdleTakeOffsChangeNothing()
    {
        GfxOnAir air;
        // The return value says whether anything changed. An idle section, an idle allOff() and
        // section numbers out of range all answer false.
        QVERIFY(!air.takeOff(3));
        QVERIFY(!air.allOff());
        QVERIFY(!air.takeOff(11));
        QVERIFY(!air.takeOff(-1));
        GfxItem stray;
        stray.type = 99;
        QVERIFY(!air.take(stray, 0) && !air.anyOnAir());
        QVERIFY(air.take(GfxItem::defaults(1205), 0));
        // A title has no deadline, so it stays however late expire() is called, and nextDeadline()
        // holds no value.
        QVERIFY(air.expire(1000000).isEmpty());
        QVERIFY(!air.nextDeadline());
        QVERIFY(air.isOnAirType(1205) && !air.isOnAirType(1204));
        QVERIFY(air.allOff());
        QCOMPARE(air.item(2).type, 1205); // the copy stays for the exit
    }

    void liveRefreshSkipsIntros()
    {
        GfxOnAir air;
        GfxItem title = GfxItem::defaults(1205);
        GfxItem intro = GfxItem::defaults(1105);
        air.take(title, 0);
        air.take(intro, 0);
        title.text1 = intro.text1 = QStringLiteral("edited");
        QVERIFY(air.refresh(title));
        // An edit reaches a title that is on air, but an intro plays to its end with the texts it
        // was taken with.
        QVERIFY(!air.refresh(intro));
        QCOMPARE(air.item(2).text1, QStringLiteral("edited"));
        QVERIFY(air.item(1).text1 != QStringLiteral("edited"));
        // Type 1206 shares section 2 with the title on air, yet refresh() needs the same type and
        // not just the same section.
        QVERIFY(!air.refresh(GfxItem::defaults(1206))); // not the one on air
        // Passing QString() for the second text leaves text2 as it was, and the 600 characters of
        // the third are cut to 500.
        QVERIFY(air.setTexts(2, QStringLiteral("a"), QString(), QString(600, QLatin1Char('x'))));
        QCOMPARE(air.item(2).text1, QStringLiteral("a"));
        QCOMPARE(air.item(2).text2, title.text2);
        QCOMPARE(air.item(2).text3.size(), 500);
    }

    void score_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("after");
        QTest::newRow("football home") << 1800 << "2 | 1" << 0 << 1 << "3 | 1";
        QTest::newRow("football away -1") << 1800 << "3 | 1" << 1 << -1 << "3 | 0";
        QTest::newRow("never below 0") << 1800 << "3 | 0" << 1 << -1 << "3 | 0";
        // On empty text a home point fills in the other side as 0, whereas an away point leaves
        // the home side empty.
        QTest::newRow("empty home") << 1800 << "" << 0 << 1 << "1 | 0";
        QTest::newRow("empty away") << 1800 << "" << 1 << 1 << " | 1";
        // With several words on a side, the tennis types step only the last one, along 30, 40 and
        // AD, and leave the set scores before it alone. The step stops at both ends, at AD and at
        // 0.
        QTest::newRow("tennis 40") << 1810 << "6 4 30 | 6 3 40" << 0 << 1 << "6 4 40 | 6 3 40";
        QTest::newRow("tennis AD") << 1810 << "6 4 40 | 6 3 40" << 0 << 1 << "6 4 AD | 6 3 40";
        QTest::newRow("tennis AD top") << 1810 << "6 4 AD | 6 3 40" << 0 << 1 << "6 4 AD | 6 3 40";
        QTest::newRow("tennis 0 bottom") << 1810 << "6 4 AD | 6 3 0" << 1 << -1 << "6 4 AD | 6 3 0";
        // A side with a single word is counted as a plain number even in tennis, so 15 becomes 16
        // and not 30.
        QTest::newRow("tennis single") << 1810 << "15 | 30" << 0 << 1 << "16 | 30";
        // Lower-case "ad" is not recognised as a point and counts as 0, so adding one gives 1.
        QTest::newRow("tennis lower ad") << 1810 << "6 ad | 0 0" << 0 << 1 << "6 1 | 0 0";
        QTest::newRow("third part dropped") << 1800 << "2 | 1 | x" << 1 << 1 << "2 | 2";
        // Any side other than 0 or 1 returns the text unchanged.
        QTest::newRow("side 2 refused") << 1800 << "2 | 1" << 2 << 1 << "2 | 1";
        QTest::newRow("side -1 refused") << 1800 << "2 | 1" << -1 << 1 << "2 | 1";
    }
    void score()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, side);
        QFETCH(int, delta);
        QTEST(gfxAddScore(type, text, side, delta), "after");
    }

    void clock_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text3");
        QTest::addColumn<qint64>("runMs"); // -1: Stop on a stopped clock
        QTest::addColumn<QString>("after");
        // Basketball counts down: 10:00 is 600 s, less 75 s leaves 525 s, or 08:45. Football
        // counts up, and its minutes go past 59 and even past 99.
        QTest::newRow("basketball 75 s") << 1805 << "Q1 | 10:00" << qint64(75000) << "Q1 | 08:45";
        QTest::newRow("football 3725 s") << 1800 << "1st | 00:00" << qint64(3725000) << "1st | 62:05";
        // A countdown stops at 00:00 when more time has passed than was left, here 45 s against 30
        // s.
        QTest::newRow("basketball runs out") << 1805 << "Q1 | 00:30" << qint64(45000) << "Q1 | 00:00";
        QTest::newRow("football 45 s") << 1800 << "1st | 00:30" << qint64(45000) << "1st | 01:15";
        QTest::newRow("100 minutes") << 1800 << "1st | 99:00" << qint64(60000) << "1st | 100:00";
        // Stop rewrites the time even on a stopped clock. A bare number is read as seconds, so 90
        // becomes 01:30, and text that is no time becomes 00:00.
        QTest::newRow("90 normalised") << 1800 << "1st | 90" << qint64(-1) << "1st | 01:30";
        QTest::newRow("2:5 normalised") << 1800 << "1st | 2:5" << qint64(-1) << "1st | 02:05";
        QTest::newRow("not a time") << 1800 << "1st | later" << qint64(-1) << "1st | 00:00";
    }
    void clock()
    {
        QFETCH(int, type);
        QFETCH(QString, text3);
        QFETCH(qint64, runMs);
        GfxItem item = GfxItem::defaults(type);
        item.text3 = text3;
        const qint64 start = 1'800'000'000'000;
        if (runMs >= 0) {
            gfxSportClock(item, SportClockAction::Start, start);
            QCOMPARE(item.clockStartMs, start);
            QCOMPARE(item.text3, text3); // the text is not changed while it runs
            // A second Start must not move the start time. If it did, the 5 s already run would be
            // lost and the results below would be 5 s off.
            gfxSportClock(item, SportClockAction::Start, start + 5000);
            QCOMPARE(item.clockStartMs, start); // a running clock is not touched
        }
        // The -1 of the rows that never start is raised to 0, so Stop is not given a time before
        // start.
        gfxSportClock(item, SportClockAction::Stop, start + std::max<qint64>(0, runMs));
        QTEST(item.text3, "after");
        // A clockStartMs of 0 marks a stopped clock.
        QCOMPARE(item.clockStartMs, 0);
    }

    void clockReset_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("after");
        QTest::newRow("basketball") << 1805 << "Q2 | 10:00";
        QTest::newRow("ice hockey") << 1820 << "Q2 | 20:00";
        QTest::newRow("fights") << 1825 << "Q2 | 03:00";
        QTest::newRow("football") << 1800 << "Q2 | 00:00";
    }
    void clockReset()
    {
        QFETCH(int, type);
        GfxItem item = GfxItem::defaults(type);
        item.text3 = QStringLiteral("Q2");
        gfxSportClock(item, SportClockAction::Start, 1000);
        QCOMPARE(item.clockBaseSec, 0);
        // The text has no clock part, so Start adds the separator and counts from 0. Text that
        // already has one is left alone by Start.
        QCOMPARE(item.text3, QStringLiteral("Q2 | "));
        // An arbitrary value, set to show that Reset writes the text and clears the start time but
        // does not touch clockBaseSec.
        item.clockBaseSec = 77;
        gfxSportClock(item, SportClockAction::Reset, 2000);
        QTEST(item.text3, "after");
        QCOMPARE(item.clockStartMs, 0);
        QCOMPARE(item.clockBaseSec, 77);
    }

    // Style 0 of every family: a point for home, and 75 s of its clock.
    void everySport_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("after75s");
        QTest::addColumn<QString>("reset");
        QTest::addColumn<bool>("clockButtons");
        // From 10:00, 75 s give 11:15 on a clock that counts up and 08:45 on one that counts down.
        // The families that count down reset to their full period, the others to 00:00.
        QTest::newRow("football") << 0 << "P | 11:15" << "P | 00:00" << true;
        QTest::newRow("basketball") << 1 << "P | 08:45" << "P | 10:00" << true;
        QTest::newRow("tennis") << 2 << "P | 11:15" << "P | 00:00" << false;
        QTest::newRow("volleyball") << 3 << "P | 11:15" << "P | 00:00" << false;
        QTest::newRow("ice hockey") << 4 << "P | 08:45" << "P | 20:00" << true;
        QTest::newRow("fights") << 5 << "P | 08:45" << "P | 03:00" << true;
        QTest::newRow("more sports") << 6 << "P | 11:15" << "P | 00:00" << false;
        QTest::newRow("handball") << 7 << "P | 11:15" << "P | 00:00" << true;
        QTest::newRow("esports") << 8 << "P | 11:15" << "P | 00:00" << false;
        QTest::newRow("table tennis") << 9 << "P | 11:15" << "P | 00:00" << false;
    }
    void everySport()
    {
        QFETCH(int, family);
        // A family owns five consecutive types, so style 0 of family 4 is 1820.
        const int type = 1800 + 5 * family;
        QCOMPARE(gfxSportFamilyOf(type), family);
        QCOMPARE(gfxAddScore(type, QStringLiteral("2 | 1"), 0, 1), QStringLiteral("3 | 1"));
        QCOMPARE(gfxAddScore(type, QStringLiteral("2 | 1"), 1, -1), QStringLiteral("2 | 0"));
        GfxItem item = GfxItem::defaults(type);
        item.text3 = QStringLiteral("P | 10:00");
        gfxSportClock(item, SportClockAction::Start, 5'000'000);
        // The clock has run for 75,999 ms, and the part below a full second is dropped.
        gfxSportClock(item, SportClockAction::Stop, 5'075'999);
        QTEST(item.text3, "after75s");
        gfxSportClock(item, SportClockAction::Reset, 0);
        QTEST(item.text3, "reset");
        const GfxSportControls c = gfxSportControls(type);
        QCOMPARE(c.score, family != 6);
        // The clock arithmetic above works for families without clock buttons too; this column
        // only tells whether score and clock are offered together.
        QTEST(c.clock && c.score, "clockButtons");
    }

    void controls_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("score");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<bool>("logos");
        QTest::newRow("football 0") << 1800 << true << true << true;
        QTest::newRow("fights 0") << 1825 << true << true << true;
        // Logos do not follow from the other two: this style has score and clock but no logos,
        // while tennis 1 and handball 4 have logos alone.
        QTest::newRow("fights 3") << 1828 << true << true << false;
        QTest::newRow("fights 1") << 1826 << false << false << false;
        QTest::newRow("more sports 0") << 1830 << false << false << false;
        QTest::newRow("tennis 0") << 1810 << true << false << true;
        QTest::newRow("tennis 1") << 1811 << false << false << true;
        QTest::newRow("handball 4") << 1839 << false << false << true;
        QTest::newRow("ice hockey 0") << 1820 << true << true << true;
        QTest::newRow("volleyball 0") << 1815 << true << false << true;
        QTest::newRow("title") << 1205 << false << false << false;
        QTest::newRow("basic") << 20 << false << false << false;
    }
    void controls()
    {
        QFETCH(int, type);
        const GfxSportControls c = gfxSportControls(type);
        QTEST(c.score, "score");
        QTEST(c.clock, "clock");
        QTEST(c.logos, "logos");
    }

    void fieldEditors()
    {
        using M = GfxFieldMode;
        QCOMPARE(gfxFieldEditorOf(1800, 2, {}).labels.size(), 3);
        QCOMPARE(gfxFieldEditorOf(1800, 0, {}).mode, M::Parts);
        // For this type the table's column labels come from text3, split at the semicolon. The
        // parts are not trimmed, hence the blank in " Pts".
        const GfxFieldEditor fromText3 = gfxFieldEditorOf(1803, 1, QStringLiteral("Team; Pts"));
        QCOMPARE(fromText3.mode, M::Table);
        QCOMPARE(fromText3.labels, (QStringList{QStringLiteral("Team"), QStringLiteral(" Pts")}));
        QCOMPARE(fromText3.separator, QLatin1Char(';'));
        // Here text3 holds a semicolon as well, but this type ignores it: one label and a null
        // separator.
        const GfxFieldEditor tennisLines = gfxFieldEditorOf(1813, 1, QStringLiteral("a;b"));
        QCOMPARE(tennisLines.mode, M::Table);
        QVERIFY(tennisLines.separator.isNull());
        QCOMPARE(tennisLines.labels.size(), 1);
        QCOMPARE(gfxFieldEditorOf(1827, 1, {}).mode, M::Line);
        QCOMPARE(gfxFieldEditorOf(1832, 2, {}).labels.size(), 2);
        // The two-row fights board edits the same three forms as style 0.
        for (int f = 0; f < 3; ++f)
            QCOMPARE(gfxFieldEditorOf(1828, f, {}), gfxFieldEditorOf(1825, f, {}));
        // A type outside the sport section gets a default-constructed editor.
        QCOMPARE(gfxFieldEditorOf(1205, 1, {}), GfxFieldEditor{});
    }

    void previewLoop_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("exit");
        // Effects neither leave nor loop, so time simply grows, and an exit of -1 means the item
        // is not leaving.
        QTest::newRow("effect grows") << 2 << 4000 << 100000.0 << 100000.0 << -1.0;
        // At exactly the hold time the intro is still on air. The exit then counts from 4000, and
        // the loop restarts at 5400, 1400 ms after the hold.
        QTest::newRow("intro on air at hold") << 12 << 4000 << 4000.0 << 4000.0 << -1.0;
        QTest::newRow("intro exit") << 12 << 4000 << 4100.0 << 4100.0 << 100.0;
        QTest::newRow("intro loops at 5400") << 12 << 4000 << 5400.0 << 0.0 << -1.0;
        // A title holds for 4500 ms whatever its durationMs, so 4600 is 100 ms into the exit. It
        // loops at 5700, which makes 5750 the 50th millisecond of the next round.
        QTest::newRow("title ignores duration") << 1205 << 20000 << 4600.0 << 4600.0 << 100.0;
        QTest::newRow("title loops at 5700") << 1205 << 20000 << 5750.0 << 50.0 << -1.0;
        QTest::newRow("ticker exit after 9000") << 1300 << 4000 << 9500.0 << 9500.0 << 500.0;
        QTest::newRow("ticker loops at 10200") << 1300 << 4000 << 10300.0 << 100.0 << -1.0;
    }
    void previewLoop()
    {
        QFETCH(int, type);
        QFETCH(int, durationMs);
        QFETCH(double, elapsed);
        GfxItem item = GfxItem::defaults(type);
        item.durationMs = durationMs;
        const GfxPreviewTimes t = gfxPreviewTimes(item, elapsed);
        QTEST(t.timeMs, "time");
        QTEST(t.exitMs, "exit");
    }

    void backdropStep()
    {
        QImage picture(160, 90, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        QPainter p(&picture);
        paintGfxPreviewBackground(p, QRectF(0, 0, 160, 90));
        // The pen and brush have to be read before end(), as an inactive painter no longer has
        // them. They show the state in which the function leaves the caller's painter.
        QCOMPARE(p.pen().style(), Qt::NoPen);
        QCOMPARE(p.brush().color(), QColor(255, 255, 255, 18));
        p.end();
        // A light upper part over a dark floor, step at 62 %.
        QVERIFY(qGray(picture.pixel(2, 54)) > qGray(picture.pixel(2, 58)) + 20);
        QCOMPARE(gfxItemPicture(GfxItem::defaults(17)).size(), QSize(256, 144));
    }
};

QTEST_MAIN(TestGfxSections)
#include "tst_gfxsections.moc"
