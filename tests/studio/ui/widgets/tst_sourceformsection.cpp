/*
 * Checks the way a stored Source goes into the form and back: load() turns it into
 * SourceFormValues, the test changes those as a user would, and apply() writes them onto the
 * Source it is given. Most cases are rows of one table, each comparing kind, name, text, path and
 * font size with what should be stored. The tests after it look at formats with rules of their
 * own: the weather board, the graphics item and the list of scenes. No widget is created, only the
 * values behind the form are used.
 */
#include "studio/engine/virtualset.h"
#include "studio/ui/widgets/sourceformsection.h"
#include "studio/ui/widgets/sourcelooks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Lets a Source travel in a QVariant, which the table column of that type needs.
Q_DECLARE_METATYPE(Source)

namespace {

// Builds the smallest layer a row needs. The fixed id lets roundTrip() see that apply() keeps it,
// and the font size stays at the default of Source, the 8.0 in most rows.
Source layer(SourceKind kind, const QString &text = {}, const QString &path = {},
             const QString &name = QStringLiteral("L"))
{
    Source s;
    s.id = 7;
    s.kind = int(kind);
    s.name = name;
    s.text = text;
    s.path = path;
    return s;
}

// Edits as the operator makes them in the form's widgets.
void edit(SourceFormValues &v, const QVariantMap &edits)
{
    // The map walks its keys in alphabetical order, not as written in the row. That does no harm,
    // since each key sets a field of its own. Values go in untouched, so trimming and limits are
    // left to apply().
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        const QString &k = it.key();
        const QVariant &x = it.value();
        if (k == QLatin1String("kind"))
            v.kind = x.toInt();
        else if (k == QLatin1String("name"))
            v.name = x.toString();
        else if (k == QLatin1String("text"))
            v.text = x.toString();
        else if (k == QLatin1String("textSize"))
            v.textSize = x.toDouble();
        else if (k == QLatin1String("person"))
            v.person = x.toString();
        else if (k == QLatin1String("title"))
            v.title = x.toString();
        else if (k == QLatin1String("seconds"))
            v.seconds = x.toDouble();
        else if (k == QLatin1String("folder"))
            v.folder = x.toString();
        else if (k == QLatin1String("keyOn"))
            v.key.enabled = x.toBool();
        else if (k == QLatin1String("tolerance"))
            v.key.tolerance = x.toInt();
        else if (k == QLatin1String("file"))
            v.file = x.toString();
        else if (k == QLatin1String("design"))
            v.subtitleDesign = x.toInt();
        else if (k == QLatin1String("titleDesign"))
            v.design = x.toInt();
        else if (k == QLatin1String("tag"))
            v.tag = x.toString();
        else
            QFAIL(qPrintable(QStringLiteral("unknown edit ") + k));
    }
}

} // namespace

// Each test goes through the static functions of SourceFormSections, so the tests share no state
// and can run in any order.
class TestSourceFormSection : public QObject
{
    Q_OBJECT
private slots:
    void typeBoxOffersTwentyThreeKinds();
    void roundTrip_data();
    void roundTrip();
    void weatherBoardKeptOnlyWhenItRoundTrips();
    void gfxItemKeepsItsOtherKeys();
    void scenesKeepNineAndNameFollows();
    void handPlacedScenesKeepTheirPlace();
};

void TestSourceFormSection::typeBoxOffersTwentyThreeKinds()
{
    const QList<SourceFormSection> &entries = SourceFormSections::entries();
    QList<int> kinds;
    for (const SourceFormSection &s : entries)
        kinds << s.stored();
    // The order counts as well as the content, because it is the order of the entries offered. The
    // 23 numbers here and the four below together make up 0 to 26 without a gap.
    QCOMPARE(kinds, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 26, 13, 14, 16, 18, 19, 21, 23, 10, 24, 25, 17}));
    for (const int unoffered : {9, 15, 20, 22}) {
        QVERIFY(!SourceFormSections::forKind(unoffered));
        // A kind the form does not offer loads as -1. The row "unoffered kind untouched" shows
        // what follows: apply() then leaves the stored kind as it was.
        QCOMPARE(SourceFormSections::load(layer(SourceKind(unoffered))).kind, -1);
    }
    QCOMPARE(SourceFormSections::typeLabel(int(SourceKind::VideoFile)), QStringLiteral("Video file"));
}

void TestSourceFormSection::roundTrip_data()
{
    QTest::addColumn<Source>("in");
    QTest::addColumn<QVariantMap>("edits");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("fontPct");

    // The first number after the colour is the tolerance. The camera row sets it from 40 to 55 and
    // expects the rest of the string back unchanged.
    const QString key = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
    // 60 is over the limit and comes back as 50.
    QTest::newRow("text size clamped to 50")
        << layer(SourceKind::Text, QStringLiteral("Hi")) << QVariantMap{{"textSize", 60.0}} << 2 << "L"
        << "Hi"
        << "" << 50.0;
    // A name of blanks counts as empty, and the layer takes the label of its kind instead.
    QTest::newRow("blank name takes the kind") << layer(SourceKind::VideoFile, {}, QStringLiteral("/v.mp4"))
                                               << QVariantMap{{"name", "   "}} << 6 << "Video file"
                                               << ""
                                               << "/v.mp4" << 8.0;
    QTest::newRow("image shows and keeps its file")
        << layer(SourceKind::Image, {}, QStringLiteral("/a.png")) << QVariantMap{} << 3 << "L"
        << ""
        << "/a.png" << 8.0;
    // The old path belongs to the image. Once the layer is text it must go, or the text layer
    // would carry a picture's file with it.
    QTest::newRow("image to text empties the path")
        << layer(SourceKind::Image, {}, QStringLiteral("/a.png")) << QVariantMap{{"kind", 2}, {"text", "T"}} << 2 << "L"
        << "T"
        << "" << 8.0;
    // The size is stored twice. fontPct keeps what was typed, 30, while the third field of the
    // path gets 12. At the small end 1 is stored as 2. The position, the colour and the other
    // fields stay as they were.
    QTest::newRow("subtitle size 30 stores 12")
        << layer(SourceKind::Subtitles, {}, QStringLiteral("sub|1|5|top|9|#ffffff")) << QVariantMap{{"textSize", 30.0}}
        << 16 << "L"
        << ""
        << "sub|1|12|top|9|#ffffff" << 30.0;
    QTest::newRow("subtitle size 1 stores 2") << layer(SourceKind::Subtitles, {}, QStringLiteral("sub|3|5|bottom|7|#ffffff"))
                                              << QVariantMap{{"textSize", 1.0}, {"design", 3}} << 16 << "L"
                                              << ""
                                              << "sub|3|2|bottom|7|#ffffff" << 1.0;
    // Person and title share the text, one line each. A blank title adds no second line, and the
    // blanks around the person's name go. A path that is not an "lt|" key passes through as it is.
    QTest::newRow("title with person only") << layer(SourceKind::NameTitle, {}, QStringLiteral("look-key"))
                                            << QVariantMap{{"person", " Ann Lee "}, {"title", " "}} << 14 << "L"
                                            << "Ann Lee"
                                            << "look-key" << 8.0;
    QTest::newRow("title with a title line") << layer(SourceKind::NameTitle, QStringLiteral("Old"), QStringLiteral("k"))
                                             << QVariantMap{{"person", "Ann"}, {"title", "Host"}} << 14 << "L"
                                             << "Ann\nHost"
                                             << "k" << 8.0;
    // Only the design number and the tag are replaced. Both colours come back as stored, and the
    // tag loses its outer blanks.
    QTest::newRow("title design and tag written")
        << layer(SourceKind::NameTitle, QStringLiteral("Ann\nHost"), QStringLiteral("lt|3|#ff102030|#ffeeeeee|"))
        << QVariantMap{{"titleDesign", 7}, {"tag", " LIVE "}} << 14 << "L"
        << "Ann\nHost"
        << "lt|7|#ff102030|#ffeeeeee|LIVE" << 8.0;
    // The tag is everything after the fourth bar, so a bar inside it must not end it: "ON|AIR" has
    // to come back in one piece.
    QTest::newRow("title key read back byte for byte")
        << layer(SourceKind::NameTitle, QStringLiteral("Ann"), QStringLiteral("lt|25|#ff102030|#ffeeeeee|ON|AIR"))
        << QVariantMap{} << 14 << "L"
        << "Ann"
        << "lt|25|#ff102030|#ffeeeeee|ON|AIR" << 8.0;
    // With no path to start from, a complete key with design 0, two colours and an empty tag is
    // written.
    QTest::newRow("new title gets a key") << layer(SourceKind::NameTitle) << QVariantMap{{"person", "Ann"}} << 14 << "L"
                                          << "Ann"
                                          << "lt|0|#ff0e1421|#ffffffff|" << 8.0;
    // A slideshow keeps its seconds in the text and its folder in the path. Zero is a valid value
    // and is written as "0", not left empty.
    QTest::newRow("picture by hand") << layer(SourceKind::Slideshow, QStringLiteral("5"), QStringLiteral("/p"))
                                     << QVariantMap{{"seconds", 0.0}, {"folder", " /pics/a "}} << 13 << "L"
                                     << "0"
                                     << "/pics/a" << 8.0;
    QTest::newRow("camera keeps its id and key") << layer(SourceKind::Camera, key, QStringLiteral("/dev/video9"))
                                                 << QVariantMap{{"keyOn", true}, {"tolerance", 55}} << 4 << "L"
                                                 << "key:#00b140:55:40:100:0:0:0:0:0:0"
                                                 << "/dev/video9" << 8.0;
    // The new name is accepted, but the edit of the text is ignored, since the form has no fields
    // for this kind.
    QTest::newRow("unoffered kind untouched")
        << layer(SourceKind::Ticker, QStringLiteral("news"), QStringLiteral("t.json"))
        << QVariantMap{{"name", "Tick"}, {"text", "changed"}} << 9 << "Tick"
        << "news"
        << "t.json" << 8.0;
    // A path the form does not know falls back to "goal". The next row shows that "recent" is
    // known and stays.
    QTest::newRow("other donations become goal")
        << layer(SourceKind::Donations, QStringLiteral("Help"), QStringLiteral("x")) << QVariantMap{} << 25 << "L"
        << "Help"
        << "goal" << 8.0;
    QTest::newRow("recent donations stay")
        << layer(SourceKind::Donations, QStringLiteral("Help"), QStringLiteral("recent")) << QVariantMap{} << 25 << "L"
        << "Help"
        << "recent" << 8.0;
    // The expected text is asked from VirtualSet, so the row stays right when the default set
    // changes.
    QTest::newRow("virtual studio without JSON gets the default set")
        << layer(SourceKind::VirtualStudio, {}, QStringLiteral("nonsense")) << QVariantMap{} << 19 << "L"
        << "" << VirtualSet::defaultSet().toJson() << 8.0;
    QTest::newRow("3D studio text and path unchanged")
        << layer(SourceKind::Studio3D, QStringLiteral("a"), QStringLiteral("b")) << QVariantMap{{"text", "z"}} << 21
        << "L"
        << "a"
        << "b" << 8.0;
    QTest::newRow("scene microphone keeps its input")
        << layer(SourceKind::SceneMicrophone, {}, QStringLiteral("mic:alsa_input.x")) << QVariantMap{} << 26 << "L"
        << ""
        << "mic:alsa_input.x" << 8.0;
}

void TestSourceFormSection::roundTrip()
{
    QFETCH(Source, in);
    QFETCH(QVariantMap, edits);
    SourceFormValues v = SourceFormSections::load(in);
    edit(v, edits);
    // apply() starts from the Source given to it and not from an empty one. That is how what the
    // form does not show, such as the id, survives.
    const Source out = SourceFormSections::apply(in, v);
    QTEST(out.kind, "kind");
    QTEST(out.name, "name");
    QTEST(out.text, "text");
    QTEST(out.path, "path");
    QTEST(out.fontPct, "fontPct");
    QCOMPARE(out.id, in.id);
    // Loading what was written and applying it again changes nothing more.
    const Source again = SourceFormSections::apply(out, SourceFormSections::load(out));
    QCOMPARE(again.text, out.text);
    QCOMPARE(again.path, out.path);
    QCOMPARE(again.kind, out.kind);
}

void TestSourceFormSection::weatherBoardKeptOnlyWhenItRoundTrips()
{
    // A board as its own writer wrote it is kept byte for byte.
    WeatherBoard written = WeatherBoard::makeDefault();
    // The outer blanks and the minus sign are values that a careless reading would change. The
    // board has to come back with both.
    written.heading = QStringLiteral("  Oslo ");
    written.cities.first().temperature = -7;
    Source in = layer(SourceKind::Weather, {}, written.toJson());
    QCOMPARE(SourceFormSections::apply(in, SourceFormSections::load(in)).path, written.toJson());
    // Another key order, another number format or unknown keys do not come
    // back from the round trip, so the text gives way to the sample board.
    for (const char *other : {"{\"units\":\"C\",\"cities\":[{\"name\":\"Oslo\",\"t\":1.50}],\"future\":{}}", "{broken"}) {
        // The first text is valid JSON that its writer would phrase differently, the second is not
        // JSON at all. Both end in the same sample board.
        in.path = QString::fromUtf8(other);
        const QString reset = SourceFormSections::apply(in, SourceFormSections::load(in)).path;
        QCOMPARE(reset, WeatherBoard::makeDefault().toJson());
        QCOMPARE(QJsonDocument::fromJson(reset.toUtf8()).object().value("cities").toArray().size(), 3);
    }
}

// The form shows three keys of the item: t1 as person, t2 as text and t3 as title. The others,
// such as "x", have no field and must be carried along by apply().
void TestSourceFormSection::gfxItemKeepsItsOtherKeys()
{
    const Source in =
        layer(SourceKind::Gfx, {}, QStringLiteral("{\"style\":1903,\"t1\":\"A\",\"t2\":\"5:00\",\"x\":[1]}"));
    SourceFormValues v = SourceFormSections::load(in);
    QCOMPARE(v.person, QStringLiteral("A"));
    QCOMPARE(v.text, QStringLiteral("5:00"));
    v.text = QStringLiteral(" 10:00 ");
    v.title = QStringLiteral("Break");
    // Parsed before comparing, so the order of the keys in the written text does not matter. The
    // blanks typed around the time are gone from t2.
    const QJsonObject item = QJsonDocument::fromJson(SourceFormSections::apply(in, v).path.toUtf8()).object();
    QCOMPARE(item.value("style").toInt(), 1903);
    QCOMPARE(item.value("x").toArray().size(), 1);
    QCOMPARE(item.value("t1").toString(), QStringLiteral("A"));
    QCOMPARE(item.value("t2").toString(), QStringLiteral("10:00"));
    QCOMPARE(item.value("t3").toString(), QStringLiteral("Break"));
}

void TestSourceFormSection::scenesKeepNineAndNameFollows()
{
    QList<QPair<qint64, QString>> others;
    for (int i = 1; i <= 10; ++i)
        others.append({i, QStringLiteral("S%1").arg(i)});
    // 4 is among the known scenes and 99 is not, so the layer places one living and one deleted
    // scene.
    Source in = layer(SourceKind::SceneInScene, {}, QStringLiteral("4,99"), QStringLiteral("Multi-Scene"));
    SourceFormValues v = SourceFormSections::load(in, others);
    QCOMPARE(v.scenes.size(), 11); // two placed (one deleted), then the nine others
    // Placed scenes come first, in stored order and ticked. The deleted one keeps its row, so it
    // can be unticked.
    QCOMPARE(v.scenes[0], (SceneRow{4, QStringLiteral("S4"), true}));
    QCOMPARE(v.scenes[1], (SceneRow{99, QStringLiteral("(deleted scene)"), true}));
    QVERIFY(!v.scenes[2].ticked);

    for (SceneRow &r : v.scenes)
        r.ticked = true;
    Source out = SourceFormSections::apply(in, v);
    // Eleven rows are ticked, more than the layer can hold, so apply() stops at kMaxPlaces.
    QCOMPARE(out.path.split(',').size(), SourceFormSections::kMaxPlaces);
    QCOMPARE(out.name, QStringLiteral("Multi-Scene"));

    for (SceneRow &r : v.scenes)
        r.ticked = r.id == 4;
    // The layer still has its general name here, so apply() may rename it after the single scene
    // left.
    out = SourceFormSections::apply(out, v);
    QCOMPARE(out.path, QStringLiteral("4"));
    QCOMPARE(out.name, QStringLiteral("S4")); // one scene names the layer

    v = SourceFormSections::load(out, others);
    for (SceneRow &r : v.scenes)
        r.ticked = r.id == 4 || r.id == 5;
    out = SourceFormSections::apply(out, v);
    // "S4" came from the scene and not from the user, so with two scenes the name goes back to the
    // general one.
    QCOMPARE(out.name, QStringLiteral("Multi-Scene"));

    out.name = QStringLiteral("My wall");
    v = SourceFormSections::load(out, others);
    // Unticking scene 4 leaves scene 5 alone, which would give "S5" if the name were automatic. A
    // name typed by hand is kept.
    v.scenes[0].ticked = false;
    QCOMPARE(SourceFormSections::apply(out, v).name, QStringLiteral("My wall"));
}

// Scene 2 has a place set by hand, the four numbers after its @. Ticking another scene must leave
// them alone and append the new one without a place.
void TestSourceFormSection::handPlacedScenesKeepTheirPlace()
{
    const Source in = layer(SourceKind::SceneInScene, {}, QStringLiteral("2@0.1000:0.1000:0.3000:0.3000,3"));
    SourceFormValues v = SourceFormSections::load(in, {{2, "A"}, {3, "B"}, {5, "C"}});
    // Row 2 is scene 5: the two placed scenes take rows 0 and 1.
    v.scenes[2].ticked = true;
    const Source out = SourceFormSections::apply(in, v);
    QCOMPARE(out.path, QStringLiteral("2@0.1000:0.1000:0.3000:0.3000,3,5"));
    // resetPlaces() drops what follows each @ and keeps the scenes and their order.
    QCOMPARE(SourceFormSections::resetPlaces(out.path), QStringLiteral("2,3,5"));
}

// Only values are tested, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSourceFormSection)
#include "tst_sourceformsection.moc"
