/*
 * Checks how catalogue JSON is read and how its entries are sorted between programs. Bytes go
 * through readCatalogue() into entries, and catalogueEntryPrograms() turns an entry into bits: 1
 * is counted as montage, 2 as live, and 3 is both. libraryKeyNeedsClip() judges a library key from
 * its text. The last test puts the built-in catalogue through the same rules and counts what it
 * holds. No test leaves state for another, so their order is free.
 */
#include "editor/library/catalogue.h"
#include "editor/library/effectpack.h"

#include <QJsonDocument>
#include <QTest>

using namespace editor;

class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void programs_data();
    void programs();
    void currency_data();
    void currency();
    void keysNeedingAClip_data();
    void keysNeedingAClip();
    void readRefusals_data();
    void readRefusals();
    void builtInTestCatalogue();
};

void TestCatalogue::programs_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<int>("programs");
    // Corvale alone would give 3, so this row shows that the map kind wins over the collection.
    QTest::newRow("map") << QJsonObject{{"id", "x"}, {"kind", "map"}, {"collection", "Corvale"}} << 2;
    QTest::newRow("corvale id") << QJsonObject{{"id", "jorv-corvale"}} << 3;
    QTest::newRow("desk9 id") << QJsonObject{{"id", "jorv-desk9"}} << 3;
    QTest::newRow("Corvale collection") << QJsonObject{{"id", "a"}, {"collection", "Corvale"}} << 3;
    QTest::newRow("DESK 9 collection") << QJsonObject{{"id", "a"}, {"collection", "DESK 9"}} << 3;
    QTest::newRow("other case") << QJsonObject{{"id", "a"}, {"collection", "desk 9"}} << 1;
    // 0 is a real graphic number and must not be taken for a missing one; -1 in the next row
    // counts as none.
    QTest::newRow("own graphic 0") << QJsonObject{{"id", "a"}, {"graphic", 0}} << 3;
    QTest::newRow("graphic -1") << QJsonObject{{"id", "a"}, {"graphic", -1}} << 1;
    // The first part is empty, so the search has to go on past it.
    QTest::newRow("a part's graphic")
        << QJsonObject{{"id", "a"}, {"parts", QJsonArray{QJsonObject{}, QJsonObject{{"graphic", 2}}}}} << 3;
    QTest::newRow("plain pack") << QJsonObject{{"id", "jorv-lantern"}, {"collection", "Brennick"}} << 1;
}

void TestCatalogue::programs()
{
    QFETCH(QJsonObject, entry);
    QFETCH(int, programs);
    QCOMPARE(catalogueEntryPrograms(CatalogueEntry::fromJson(entry)), programs);
}

void TestCatalogue::currency_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("currency");
    QTest::newRow("none named") << QByteArray(R"({"entries":[{"id":"a","price":5}]})") << "USD";
    QTest::newRow("named") << QByteArray(R"({"entries":[{"id":"a","price":5,"currency":"EUR"}]})") << "EUR";
}

void TestCatalogue::currency()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, currency);
    QList<CatalogueEntry> entries;
    QVERIFY(readCatalogue(bytes, &entries, nullptr));
    QCOMPARE(entries.size(), qsizetype(1));
    QCOMPARE(entries.first().currency, currency);
}

void TestCatalogue::keysNeedingAClip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("needs");
    QTest::newRow("preset") << "preset:zoomIn" << true;
    QTest::newRow("transition") << "transition:dissolve" << true;
    QTest::newRow("effect") << "effect:blur" << true;
    QTest::newRow("vtool") << "vtool:x" << true;
    QTest::newRow("track") << "track:1" << true;
    QTest::newRow("3d layer") << "threed:layer" << true;
    QTest::newRow("3d other") << "threed:scene" << false;
    // The pack: prefix does not settle it: an unknown pack counts as needing a clip, a known tool
    // pack does not.
    QTest::newRow("unknown pack") << "pack:nobody" << true;
    QTest::newRow("tool pack") << "pack:jorv:particles-snow" << false;
    QTest::newRow("design") << "design:jorv:design-00" << false;
    QTest::newRow("title") << "title:3" << false;
    QTest::newRow("prefix case") << "Preset:zoomIn" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCatalogue::keysNeedingAClip()
{
    QFETCH(QString, key);
    QFETCH(bool, needs);
    QCOMPARE(libraryKeyNeedsClip(key), needs);
}

void TestCatalogue::readRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    // The entry without an id is dropped and the rest of the file is kept, so one entry of two
    // remains.
    QTest::newRow("entries") << QByteArray(R"({"entries":[{"id":"a"},{"name":"no id"}]})") << true;
    QTest::newRow("array") << QByteArray("[]") << false;
    QTest::newRow("no entries") << QByteArray("{}") << false;
    QTest::newRow("entries not a list") << QByteArray(R"({"entries":{}})") << false;
    QTest::newRow("broken") << QByteArray("{\"entries\":[") << false;
    // The padding alone is as long as the limit, so the text around it takes the total over. The
    // JSON is otherwise well-formed and has a list of entries, which leaves size as the reason to
    // refuse.
    QByteArray big = R"({"entries":[],"pad":")" + QByteArray(kMaxCatalogueBytes, 'x') + "\"}";
    QTest::newRow("over 4 MiB") << big << false;
}

void TestCatalogue::readRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QList<CatalogueEntry> entries;
    QString why;
    QCOMPARE(readCatalogue(bytes, &entries, &why), ok);
    // A reason is given exactly when the read fails.
    QCOMPARE(why.isEmpty(), ok);
    if (ok)
        QCOMPARE(entries.size(), qsizetype(1));
}

void TestCatalogue::builtInTestCatalogue()
{
    // The slot has the same name, so without editor:: the call would find the member instead.
    const QList<CatalogueEntry> entries = editor::builtInTestCatalogue();
    QVERIFY(!entries.isEmpty());
    const QStringList collections{"Corvale", "DESK 9", "Saltory", "Quorlen", "Brennick"};
    int corvale = 0, saltory = 0, live = 0, montage = 0, maps = 0;
    QHash<QString, int> programs;
    for (const CatalogueEntry &e : entries) {
        if (e.id.startsWith("jorv-"))
            QVERIFY2(collections.contains(e.collection), qPrintable(e.id));
        if (e.collection == "Corvale") {
            ++corvale;
            QVERIFY(e.parts.size() >= 12);
        }
        if (e.collection == "Saltory") {
            ++saltory;
            QCOMPARE(e.parts.size(), qsizetype(20));
        }
        QVERIFY(!e.id.startsWith("jorv-quorlen-"));
        QVERIFY(e.id != "jorv-folder-quorlen");
        // value() gives 0 for an id it does not hold, so the comparisons with 1 and 3 below also
        // prove that the entry exists.
        programs.insert(e.id, catalogueEntryPrograms(e));
        if (e.isMap()) {
            ++maps;
            QCOMPARE(catalogueEntryPrograms(e), 2);
        }
        // Entries inside a folder are left out of these two totals. An entry worth 3 adds to both.
        if (e.folder.isEmpty()) {
            live += (catalogueEntryPrograms(e) & 2) ? 1 : 0;
            montage += (catalogueEntryPrograms(e) & 1) ? 1 : 0;
        }
    }
    QCOMPARE(corvale, 1);
    QCOMPARE(saltory, 16);
    QVERIFY(maps >= 1);
    QCOMPARE(programs.value("jorv-corvale"), 3);
    QCOMPARE(programs.value("jorv-desk9"), 3);
    QCOMPARE(programs.value("jorv-lantern"), 1);
    QCOMPARE(programs.value("jorv-tallies"), 1);
    QVERIFY(programs.contains("jorv-saltory-2"));
    // Entries worth 3 add to both sides and cancel, so this asks for more montage-only entries
    // than live-only ones outside folders.
    QVERIFY(live >= 1 && live < montage);
}

// Nothing here paints, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
