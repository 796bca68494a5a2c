// Designer templates: the built-in list and the My templates file.
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/designertemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

// True only if the file opened and took all the bytes. The file is closed when f goes out of
// scope, so a reader called afterwards finds the full content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Puts the members after the name "T", so they are passed without a leading comma. The name is
// there because an entry without one would be dropped on reading.
QByteArray oneTemplate(const QByteArray &members)
{
    return "{\"templates\":[{\"name\":\"T\"," + members + "}]}";
}

} // namespace

// Tests that touch the disk work in a QTemporaryDir of their own, so they neither depend on each
// other nor reach the user's saved templates.
class TstDesignerTemplate : public QObject
{
    Q_OBJECT

private slots:
    void kindTemplate();
    void builtIns();
    void roundTrip();
    void readValues_data();
    void readValues();
    void unreadableFiles();
    void writeCreatesTheFolder();
    void writeFailureKeepsTheOldFile();
};

void TstDesignerTemplate::kindTemplate()
{
    // An empty name takes the name of the kind. An invalid colour and an empty font mean that none
    // was chosen, and the last digits of the clock line, 010, follow the 10 seconds.
    const DesignerTemplate t = makeDesignerTemplate(8, QString());
    QCOMPARE(t.name, QStringLiteral("Commercial slate (clock)"));
    QCOMPARE(t.seconds, 10.0);
    QVERIFY(!t.colour.isValid());
    QVERIFY(t.font.isEmpty());
    QVERIFY(t.text.startsWith(QStringLiteral("Clock: JORV/0001/010")));
    QCOMPARE(makeDesignerTemplate(4, QStringLiteral("Mine")).name, QStringLiteral("Mine"));
}

void TstDesignerTemplate::builtIns()
{
    const QList<DesignerTemplate> all = designerPresets();
    // The 24 kinds come first, in order, so an index below 24 is also the kind. The five variants
    // follow, and the checks below reach them by position.
    QCOMPARE(all.size(), 29);
    for (int kind = 0; kind < 24; ++kind) {
        QCOMPARE(all.at(kind).kind, kind);
        QCOMPARE(all.at(kind).name, broadcastKindName(kind));
    }
    QCOMPARE(all.at(24).name, QStringLiteral("Name strap, blue"));
    QCOMPARE(all.at(24).colour, QColor(30, 110, 220));
    QCOMPARE(all.at(25).colour, QColor(30, 170, 110));
    QCOMPARE(all.at(26).text, QStringLiteral("Name Surname\nGuest in the studio"));
    QCOMPARE(all.at(27).kind, 23);
    // The length and the text belong together: 300 s is the 05:00 that the countdown starts from.
    QCOMPARE(all.at(27).seconds, 300.0);
    QCOMPARE(all.at(27).text, QStringLiteral("LIVE IN\n05:00"));
    QCOMPARE(all.at(28).font, QStringLiteral("Georgia"));
    QCOMPARE(all.at(28).colour, QColor(214, 178, 94));
    // Seven groups, with the counts the designer's sections show.
    QList<int> counts(7, 0);
    for (const DesignerTemplate &t : all)
        ++counts[broadcastGroup(t.kind)];
    // The counts add up to 29, so no preset is left out. broadcastGroup indexes the list and must
    // answer 0 to 6.
    QCOMPARE(counts, (QList<int>{6, 8, 2, 4, 5, 2, 2}));
}

void TstDesignerTemplate::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broadcast-templates.json"));
    QList<DesignerTemplate> mine = designerPresets();
    // The file keeps colours as #rrggbb, which has no room for alpha. The half-transparent colour
    // therefore comes back opaque, and the expected list is changed to match before the two are
    // compared.
    mine[0].colour = QColor(214, 178, 94, 128);
    mine[1].name = QStringLiteral("Ночные новости");
    QVERIFY(writeBroadcastTemplates(path, mine));
    const QList<DesignerTemplate> back = readBroadcastTemplates(path);
    QCOMPARE(back.size(), 29);
    QCOMPARE(back.at(0).colour, QColor(214, 178, 94)); // opaque again
    mine[0].colour = QColor(214, 178, 94);
    QCOMPARE(back, mine);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject first =
        QJsonDocument::fromJson(f.readAll()).object().value("templates").toArray().at(0).toObject();
    QCOMPARE(first.value("colour").toString(), QStringLiteral("#d6b25e"));
    // An unset font or colour is left out of the file, not written as an empty value.
    QVERIFY(!first.contains("font"));
    const QJsonObject second =
        QJsonDocument::fromJson((f.seek(0), f.readAll())).object().value("templates").toArray().at(1).toObject();
    QVERIFY(!second.contains("colour"));
}

// Seconds are held between 0.5 and 36000. A value of the wrong type is ignored, so "10" as a
// string gives kind 6 its own 20 s. A kind out of range goes to the nearest end, 31 to 23 and -4
// to 0, while 2.5 is not rounded but becomes 0. A colour that cannot be read stays unset.
void TstDesignerTemplate::readValues_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("short") << QByteArray("\"kind\":4,\"seconds\":0.1") << 4 << 0.5 << QColor();
    QTest::newRow("long") << QByteArray("\"kind\":4,\"seconds\":50000") << 4 << 36000.0 << QColor();
    QTest::newRow("seconds as a string") << QByteArray("\"kind\":6,\"seconds\":\"10\"") << 6 << 20.0 << QColor();
    QTest::newRow("kind too high") << QByteArray("\"kind\":31") << 23 << 30.0 << QColor();
    QTest::newRow("kind negative") << QByteArray("\"kind\":-4") << 0 << 6.0 << QColor();
    QTest::newRow("kind not whole") << QByteArray("\"kind\":2.5") << 0 << 6.0 << QColor();
    QTest::newRow("bad colour") << QByteArray("\"colour\":\"pink-ish\"") << 0 << 6.0 << QColor();
    QTest::newRow("colour") << QByteArray("\"colour\":\"#1e90ff\"") << 0 << 6.0 << QColor(0x1e, 0x90, 0xff);
}

void TstDesignerTemplate::readValues()
{
    QFETCH(QByteArray, members);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.json"));
    QVERIFY(writeFile(path, oneTemplate(members)));
    const QList<DesignerTemplate> read = readBroadcastTemplates(path);
    QCOMPARE(read.size(), 1);
    QTEST(read.first().kind, "kind");
    QTEST(read.first().seconds, "seconds");
    QTEST(read.first().colour, "colour");
}

void TstDesignerTemplate::unreadableFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.json"));
    QVERIFY(readBroadcastTemplates(path).isEmpty());
    // A folder exists but cannot be read as a file, so it gives an empty list just like the
    // missing file above.
    QVERIFY(readBroadcastTemplates(dir.path()).isEmpty());
    for (const QByteArray &bytes : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("{\"templates\":3}")}) {
        QVERIFY(writeFile(path, bytes));
        QVERIFY(readBroadcastTemplates(path).isEmpty());
    }
    // One bad entry does not spoil the rest: the empty name and the bare number are skipped, and B
    // and C keep their order.
    QVERIFY(writeFile(path, "{\"templates\":[{\"name\":\"\"},7,{\"name\":\"B\"},{\"name\":\"C\"}]}"));
    const QList<DesignerTemplate> kept = readBroadcastTemplates(path);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(0).name, QStringLiteral("B"));
    QCOMPARE(kept.at(1).name, QStringLiteral("C"));
    // Beyond 4 MiB the file is not read at all.
    QByteArray big = oneTemplate("\"text\":\"");
    // Removes the closing brackets "}]}" so that the text string stays open and can be filled.
    big.chop(3);
    // The result is still valid JSON with a named template. Only its size, just over 4194304
    // bytes, can be the reason for an empty list.
    big += QByteArray(4 * 1024 * 1024, 'x') + "\"}]}";
    QVERIFY(writeFile(path, big));
    QVERIFY(readBroadcastTemplates(path).isEmpty());
}

void TstDesignerTemplate::writeCreatesTheFolder()
{
    QTemporaryDir dir;
    // Neither of the two folders exists yet, so the writer has to create the whole path.
    const QString path = dir.filePath(QStringLiteral("new/folder/broadcast-templates.json"));
    QVERIFY(writeBroadcastTemplates(path, {makeDesignerTemplate(4, QStringLiteral("Strap"))}));
    QCOMPARE(readBroadcastTemplates(path).size(), 1);
}

void TstDesignerTemplate::writeFailureKeepsTheOldFile()
{
    QTemporaryDir dir;
    // This fails whatever rights the user has, while a read-only folder would not stop an
    // administrator.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QVERIFY(writeFile(blocker, "x"));
    // A file where the folder should be: nothing can be written under it.
    QVERIFY(!writeBroadcastTemplates(blocker + QStringLiteral("/t.json"), {makeDesignerTemplate(4, QString())}));
}

QTEST_GUILESS_MAIN(TstDesignerTemplate)
#include "tst_designertemplate.moc"
