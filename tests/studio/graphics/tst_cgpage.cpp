/*
 * Checks graphics pages and their objects as plain data, without painting: the defaults a kind
 * starts from, the limits applied when JSON is read, what writing leaves out, how {field} tags are
 * filled and what the built-in templates hold. Several tests send a value through JSON and back,
 * then compare fields or the text written again. Tests with many cases take their rows from the
 * slot of the same name ending in _data. The tests share no state, so they can run singly.
 */
#include "studio/graphics/cgpage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first, to
// build the rows for its namesake. The two are matched by name, so rename them together.
class TestCgPage : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndKinds();
    void namesOutsideTablesAreEmpty();
    void copiesAreOwnValues();
    void jsonClamps_data();
    void jsonClamps();
    void writeLoses_data();
    void writeLoses();
    void roundTripKeepsUsedFields();
    void shadowKey();
    void compactTextAndDocuments();
    void fieldsInOnePass_data();
    void fieldsInOnePass();
    void withFieldsFillsOnlyItsKinds();
    void templates_data();
    void templates();
    void templateEdges();
};

void TestCgPage::defaultsAndKinds()
{
    const CgObject d;
    QCOMPARE(d.type, 0);
    QVERIFY(d.name.isEmpty() && d.text.isEmpty());
    QCOMPARE(d.rect, QRectF(160, 820, 900, 110));
    QCOMPARE(d.fill, QColor(245, 166, 35));
    // ofKind lays its own text, fill and rect over the plain defaults checked above.
    const CgObject t = CgObject::ofKind(0);
    QCOMPARE(t.text, QStringLiteral("New text"));
    QCOMPARE(t.fill, QColor(Qt::white));
    QCOMPARE(t.rect, QRectF(200, 460, 1100, 120));
    CgObject star = CgObject::ofKind(3), poly = CgObject::ofKind(4);
    QCOMPARE(star.points, 5);
    QCOMPARE(poly.points, 6);
    // With points, name and type levelled, a star and a polygon must write the same JSON. A
    // default that differs in some other written field breaks this comparison.
    star.points = poly.points;
    star.name = poly.name;
    star.type = poly.type;
    QCOMPARE(star.toJson(), poly.toJson());
    const CgObject line = CgObject::ofKind(5);
    QCOMPARE(line.rect.height(), 0.0);
    QCOMPARE(line.strokeW, 6.0);
    const CgObject map = CgObject::ofKind(11);
    QVERIFY(map.zoom);
    QCOMPARE(map.path, QStringLiteral("world"));
    // Kinds run from 0 to 11. Kind 12 gets an empty name here, whereas a type read from JSON is
    // pulled back to 11.
    QVERIFY(CgObject::ofKind(12).name.isEmpty());
    QCOMPARE(CgObject::ofKind(9).name, QStringLiteral("QR code"));
}

void TestCgPage::namesOutsideTablesAreEmpty()
{
    // These are the first indexes past the end: entrances stop at 8, kinds at 11, motions at 6 and
    // chart kinds at 10. A lookup there, or at -1, gives an empty string instead of the nearest
    // name.
    QVERIFY(cgEntranceName(9).isEmpty());
    QVERIFY(cgKindName(12).isEmpty());
    QVERIFY(cgMotionName(7).isEmpty());
    QVERIFY(cgChartKindName(11).isEmpty());
    QVERIFY(cgKindName(-1).isEmpty() && cgEntranceName(-1).isEmpty());
    QCOMPARE(cgEntranceName(8), QStringLiteral("Pop"));
    QCOMPARE(cgChartKindName(10), QStringLiteral("Comparison"));
    QCOMPARE(cgMotionName(6), QStringLiteral("Slow zoom (pictures)"));
}

void TestCgPage::copiesAreOwnValues()
{
    CgPage a;
    a.objects.append(CgObject::ofKind(0));
    CgPage b = a;
    // Non-const access makes b's list detach if it still shares its data with a, so the edit must
    // not reach a.
    b.objects[0].text = QStringLiteral("changed");
    QCOMPARE(a.objects[0].text, QStringLiteral("New text"));
}

void TestCgPage::jsonClamps_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");
    // Numbers out of range move to the nearest limit: 15 becomes 11 and -3 becomes 0. A fraction
    // is not cut down to 2 but falls back to the default type 0.
    QTest::newRow("type 15 is a map") << QByteArray(R"({"type":15})") << "type" << 11.0;
    QTest::newRow("type -3 is text") << QByteArray(R"({"type":-3})") << "type" << 0.0;
    QTest::newRow("type 2.5 is the default") << QByteArray(R"({"type":2.5})") << "type" << 0.0;
    QTest::newRow("speed 0") << QByteArray(R"({"speed":0})") << "speed" << 1.0;
    QTest::newRow("speed 99") << QByteArray(R"({"speed":99})") << "speed" << 10.0;
    QTest::newRow("op 150") << QByteArray(R"({"op":150})") << "op" << 100.0;
    QTest::newRow("chart 12") << QByteArray(R"({"chart":12})") << "chart" << 10.0;
    QTest::newRow("motion -1") << QByteArray(R"({"motion":-1})") << "motion" << 0.0;
    // The p key marks a row for jsonClamps as a page; rows without it are read as an object.
    QTest::newRow("entranceMs 9000") << QByteArray(R"({"p":1,"entranceMs":9000})") << "entranceMs" << 5000.0;
    QTest::newRow("autoOff -5") << QByteArray(R"({"p":1,"autoOff":-5})") << "autoOff" << 0.0;
    QTest::newRow("dim 150") << QByteArray(R"({"p":1,"dim":150})") << "dim" << 100.0;
    QTest::newRow("entrance 12") << QByteArray(R"({"p":1,"entrance":12})") << "entrance" << 8.0;
    // takenAt is read from a string only. The bare number gives 0, the same digits in quotes give
    // the time, and 12ab gives 0 rather than 12.
    QTest::newRow("takenAt number") << QByteArray(R"({"p":1,"takenAt":1700000000000})") << "takenAt" << 0.0;
    QTest::newRow("takenAt digits") << QByteArray(R"({"p":1,"takenAt":"1700000000000"})") << "takenAt"
                                    << 1700000000000.0;
    QTest::newRow("takenAt junk") << QByteArray(R"({"p":1,"takenAt":"12ab"})") << "takenAt" << 0.0;
    // Reading accepts arTilt even when ar is absent; it is writing that leaves it out, as
    // writeLoses shows.
    QTest::newRow("arTilt without ar") << QByteArray(R"({"p":1,"arTilt":40})") << "arTilt" << 40.0;
    QTest::newRow("size wrong type") << QByteArray(R"({"size":"big"})") << "size" << 64.0;
}

void TestCgPage::jsonClamps()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(double, expected);
    const QJsonObject j = QJsonDocument::fromJson(json).object();
    if (j.contains("p")) {
        const CgPage p = CgPage::fromJson(j);
        // A field named in a new row has to be listed here as well: value() returns 0 for an
        // unknown name, which a row expecting 0 would accept.
        const QHash<QString, double> v{{"entranceMs", p.entranceMs}, {"autoOff", p.autoOff}, {"dim", p.dim},
            {"entrance", p.entrance}, {"takenAt", double(p.takenAt)}, {"arTilt", p.arTilt}};
        QCOMPARE(v.value(field), expected);
    } else {
        const CgObject o = CgObject::fromJson(j);
        const QHash<QString, double> v{{"type", o.type}, {"speed", o.speed}, {"op", o.op}, {"chart", o.chart},
            {"motion", o.motion}, {"size", o.size}};
        QCOMPARE(v.value(field), expected);
    }
}

void TestCgPage::writeLoses_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("what");
    // Writing skips fields that have no effect on the object, so they come back as defaults: size
    // as 64, gradAngle as 90, the outline colour as white. The QR row is the opposite case, where
    // fill2 must survive.
    QTest::newRow("box font size") << 1 << "size";
    QTest::newRow("box gradAngle without grad") << 1 << "gradAngle";
    QTest::newRow("outline colour without width") << 1 << "stroke";
    QTest::newRow("qr keeps fill2") << 9 << "fill2";
    QTest::newRow("ar keys without ar") << -1 << "arTilt";
}

void TestCgPage::writeLoses()
{
    QFETCH(int, kind);
    QFETCH(QString, what);
    // A negative kind stands for the page itself. Its tilt of 40 is set while ar is off, so it is
    // not written and reads back as 25.
    if (kind < 0) {
        CgPage p;
        p.arTilt = 40;
        QCOMPARE(CgPage::fromJson(p.toJson()).arTilt, 25.0);
        return;
    }
    CgObject o = CgObject::ofKind(kind);
    // All four fields are changed in every row, but only the one the row names is compared.
    o.size = 30;
    o.gradAngle = 30;
    o.stroke = Qt::red;
    o.fill2 = QColor(1, 2, 3);
    const CgObject back = CgObject::fromJson(o.toJson());
    if (what == "size")
        QCOMPARE(back.size, 64.0);
    else if (what == "gradAngle")
        QCOMPARE(back.gradAngle, 90);
    else if (what == "stroke")
        QCOMPARE(back.stroke, QColor(Qt::white));
    else if (what == "fill2")
        QCOMPARE(back.fill2, QColor(1, 2, 3));
}

void TestCgPage::roundTripKeepsUsedFields()
{
    for (int k = 0; k < kCgKinds; ++k) {
        CgObject o = CgObject::ofKind(k);
        o.rot = 12.5;
        o.op = 40;
        o.visible = false;
        o.flipV = true;
        o.motion = 3;
        o.speed = 7;
        o.corner = 5;
        const CgObject b = CgObject::fromJson(o.toJson());
        // A field that toJson drops would be missing from both sides of this comparison, so rect,
        // fill, visible and speed are also checked on the object read back.
        QCOMPARE(b.toJson(), o.toJson());
        QCOMPARE(b.rect, o.rect);
        QCOMPARE(b.fill, o.fill);
        QVERIFY(!b.visible);
        QCOMPARE(b.speed, 7);
    }
    // A rect needs four entries. With three, the whole default rect stays; with four of which one
    // is not a number, only that entry becomes 0.
    const QJsonObject rect3 = QJsonDocument::fromJson(R"({"rect":[1,2,3]})").object();
    QCOMPARE(CgObject::fromJson(rect3).rect, QRectF(160, 820, 900, 110));
    const QJsonObject rectS = QJsonDocument::fromJson(R"({"rect":[1,2,3,"x"]})").object();
    QCOMPARE(CgObject::fromJson(rectS).rect, QRectF(1, 2, 3, 0));
}

void TestCgPage::shadowKey()
{
    // One key holds both the switch and the colour. True turns the shadow on in the default
    // colour, a colour string turns it on in that colour (alpha 0x80 is 128), and no key leaves it
    // off.
    const CgObject on = CgObject::fromJson(QJsonDocument::fromJson(R"({"shadow":true})").object());
    QVERIFY(on.shadow);
    QCOMPARE(on.shadowColor, QColor(0, 0, 0, 160));
    const CgObject red = CgObject::fromJson(QJsonDocument::fromJson(R"({"shadow":"#80ff0000"})").object());
    QVERIFY(red.shadow);
    QCOMPARE(red.shadowColor, QColor(255, 0, 0, 128));
    QVERIFY(!CgObject::fromJson({}).shadow);
    // Colours are written with alpha first, so e1 is the opacity and 14161e the red, green and
    // blue.
    QCOMPARE(CgObject::ofKind(1).toJson().value("fill").toString(), QStringLiteral("#e114161e"));
}

void TestCgPage::compactTextAndDocuments()
{
    CgPage p = CgPage::fromTemplate(1);
    p.name = QStringLiteral("Lower");
    // Names, fonts and texts may hold blanks of their own. Replacing them leaves the JSON layout
    // as the only source of a blank or line break in the checks below.
    for (CgObject &o : p.objects) {
        o.name = QStringLiteral("o");
        o.font = QStringLiteral("Sans");
        o.text = QStringLiteral("{Name}");
    }
    p.takenAt = 1234567890123;
    const QString text = p.toJsonText();
    QVERIFY(!text.contains(' '));
    QVERIFY(!text.contains('\n'));
    QVERIFY(text.contains(QStringLiteral("\"takenAt\":\"1234567890123\"")));
    const CgPage back = CgPage::fromJsonText(text);
    QCOMPARE(back.toJsonText(), text);
    QCOMPARE(CgPage::fromJsonText(QStringLiteral("not json")).objects.size(), 0);

    const QList<CgPage> pages{CgPage::fromTemplate(2), CgPage::fromTemplate(4)};
    const QList<CgPage> again = cgPagesFromDocument(cgPagesDocument(pages));
    QCOMPARE(again.size(), 2);
    QCOMPARE(again[1].toJsonText(), pages[1].toJsonText());
    // A pages document must be an array; an object gives no pages.
    QVERIFY(cgPagesFromDocument("{}").isEmpty());
    // An array entry that is not an object still yields a page, an empty one, so later pages keep
    // their positions.
    const QList<CgPage> odd = cgPagesFromDocument("[1,{\"name\":\"x\"}]");
    QCOMPARE(odd.size(), 2);
    QVERIFY(odd[0].name.isEmpty());
    // A value that is not a string keeps its key but gets empty text: 3 does not become the text
    // 3.
    const CgFields f = cgFieldsFromDocument(R"({"Name":"A","Count":3})");
    QCOMPARE(f.value("Name"), QStringLiteral("A"));
    QVERIFY(f.contains("Count") && f.value("Count").isEmpty());
    QCOMPARE(cgFieldsFromDocument(cgFieldsDocument(f)), f);
}

void TestCgPage::fieldsInOnePass_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "{Name}" << "Name Surname";
    QTest::newRow("blanks inside") << "{ Name }" << "Name Surname";
    QTest::newRow("template dash") << "— {Name}" << "— Name Surname";
    QTest::newRow("case matters") << "{name}" << "{name}";
    QTest::newRow("unknown stays") << "{Nope}" << "{Nope}";
    QTest::newRow("empty braces") << "{}" << "{}";
    QTest::newRow("41 characters") << "{" + QString(41, 'a') + "}" << "{" + QString(41, 'a') + "}";
    // Only the inner pair is a tag; the outer braces stay as ordinary text.
    QTest::newRow("double braces") << "{{Name}}" << "{Name Surname}";
    QTest::newRow("twice") << "{Name}/{Name}" << "Name Surname/Name Surname";
    QTest::newRow("partial set") << "{Info1}   •   {Info2}   •   {Info3}" << "{Info1}   •   two   •   {Info3}";
    // Role is in the set, so filling the result a second time would give R. Text that comes from a
    // field must not be taken for a tag.
    QTest::newRow("no second pass") << "{Trap}" << "{Role}";
}

void TestCgPage::fieldsInOnePass()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const CgFields f{{"Name", "Name Surname"}, {"Info2", "two"}, {"Trap", "{Role}"}, {"Role", "R"}};
    QCOMPARE(fillCgFields(text, &f), expected);
    // Without a set of fields the text comes back unchanged.
    QCOMPARE(fillCgFields(QStringLiteral("{Name}"), nullptr), QStringLiteral("{Name}"));
}

void TestCgPage::withFieldsFillsOnlyItsKinds()
{
    CgPage p;
    p.name = QStringLiteral("{Headline}");
    // The order here fixes the indexes used below: 0 to 4 follow this list and the picture added
    // afterwards is 5.
    for (int k : {0, 7, 9, 10, 11}) {
        CgObject o = CgObject::ofKind(k);
        o.text = QStringLiteral("{Headline}");
        o.name = QStringLiteral("{Headline}");
        p.objects.append(o);
    }
    CgObject pic = CgObject::ofKind(6);
    pic.path = QStringLiteral("{Photo}");
    p.objects.append(pic);
    // An empty set leaves tags standing instead of blanking them.
    const CgPage none = p.withFields({});
    QCOMPARE(none.objects[5].path, QStringLiteral("{Photo}"));
    const CgPage f = p.withFields({{"Headline", "H"}, {"Photo", "/x.png"}});
    // Names of pages and objects are labels and keep their tags; only text and picture paths are
    // filled.
    QCOMPARE(f.name, QStringLiteral("{Headline}"));
    QCOMPARE(f.objects[0].text, QStringLiteral("H"));
    QCOMPARE(f.objects[1].text, QStringLiteral("{Headline}")); // clock format
    QCOMPARE(f.objects[2].text, QStringLiteral("{Headline}")); // QR link
    QCOMPARE(f.objects[3].text, QStringLiteral("H"));
    QCOMPARE(f.objects[4].text, QStringLiteral("H"));
    QCOMPARE(f.objects[0].name, QStringLiteral("{Headline}"));
    QCOMPARE(f.objects[5].path, QStringLiteral("/x.png"));
    // withFields returns a filled copy, so the page it was called on still holds its tags.
    QCOMPARE(p.objects[0].text, QStringLiteral("{Headline}"));
}

void TestCgPage::templates_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("objects");
    QTest::addColumn<int>("entrance");
    QTest::addColumn<int>("entranceMs");
    QTest::addColumn<int>("autoOff");
    QTest::addColumn<int>("dim");
    // Position n in each table belongs to template n. A new template needs an entry in all three,
    // a higher loop limit below and a new count in templateEdges.
    const int counts[] = {0, 4, 6, 4, 2, 3, 4, 4, 7, 4, 3, 3, 3, 4, 19, 8, 3, 3, 3, 6, 5};
    const int entrances[] = {1, 3, 2, 4, 1, 5, 1, 5, 2, 1, 1, 3, 1, 1, 3, 4, 1, 2, 5, 3, 1};
    const int ms[] = {500, 500, 500, 650, 500, 500, 800, 500, 500, 500, 500, 500, 500, 500, 500, 700, 500, 500, 500,
        500, 900};
    for (int n = 0; n < 21; ++n)
        QTest::addRow("%d", n) << n << counts[n] << entrances[n] << ms[n] << (n == 15 ? 6 : 0)
                               << (n == 14 ? 25 : n == 15 ? 35 : n == 19 ? 30 : 0);
}

void TestCgPage::templates()
{
    QFETCH(int, n);
    const CgPage p = CgPage::fromTemplate(n);
    QCOMPARE(p.name, CgPage::templateNames().at(n));
    QTEST(int(p.objects.size()), "objects");
    QTEST(p.entrance, "entrance");
    QTEST(p.entranceMs, "entranceMs");
    QTEST(p.autoOff, "autoOff");
    QTEST(p.dim, "dim");
    QCOMPARE(p.cascade, n != 20);
    QVERIFY(!p.ar && !p.together);
    // A text object in a template is named after its own text, except the news stories, whose
    // names are numbered.
    for (const CgObject &o : p.objects)
        if (o.kind() == CgKind::Text && o.name != o.text)
            QVERIFY2(o.name.startsWith("Story"), qPrintable(o.name));
}

void TestCgPage::templateEdges()
{
    QCOMPARE(CgPage::templateNames().size(), 21);
    QCOMPARE(CgPage::fromTemplate(0).name, QStringLiteral("Empty page"));
    // A number outside the list gives a page with neither name nor objects, unlike template 0,
    // which is empty but named.
    QVERIFY(CgPage::fromTemplate(21).name.isEmpty() && CgPage::fromTemplate(21).objects.isEmpty());
    QVERIFY(CgPage::fromTemplate(-1).name.isEmpty());
    // In template 14, objects 5, 6 and 7 are the first story's number, its headline and a strip 2
    // units high. The last object is the fifth headline, so no strip follows it.
    const CgPage news = CgPage::fromTemplate(14);
    QCOMPARE(news.objects[5].text, QStringLiteral("1"));
    QCOMPARE(news.objects[6].name, QStringLiteral("Story 1"));
    QCOMPARE(news.objects[6].text, QStringLiteral("The government approved the budget for next year"));
    QCOMPARE(news.objects.last().name, QStringLiteral("Story 5"));
    QCOMPARE(news.objects[7].rect, QRectF(170, 396, 1080, 2));
    const CgObject map = CgPage::fromTemplate(13).objects[1];
    // Comparing the JSON shows that the template's map departs from the kind's defaults in its
    // rect alone, as far as written fields go.
    QCOMPARE(map.toJson(), [] {
        CgObject m = CgObject::ofKind(11);
        m.rect = QRectF(160, 140, 1600, 800);
        return m.toJson();
    }());
    const CgObject poll = CgPage::fromTemplate(10).objects[2];
    QCOMPARE(poll.text, QStringLiteral("Yes: 62%\nNo: 31%\nUndecided: 7%"));
    QCOMPARE(poll.chart, 0);
    // The template ships the tag itself as the path, to be replaced through withFields.
    QCOMPARE(CgPage::fromTemplate(19).objects[1].path, QStringLiteral("{Photo}"));
    QCOMPARE(CgPage::fromTemplate(2).objects[5].motion, int(CgMotion::Crawl));
}

// Nothing here needs fonts or a window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestCgPage)
#include "tst_cgpage.moc"
