/*
 * Checks how weather maps are built from JSON, projected, matched by name, listed from folders of
 * sealed packs and installed. The pack tests share one path: document() makes a small map,
 * writePack() seals it to disk, WeatherMap::available() reads the folders it is given, and
 * WeatherMap::byName() then hands out the map. The listing has to come before the lookup, because
 * it fills a table that the whole process shares. Packs meant to be found therefore carry ids of
 * their own in each test, and the tests write to separate paths in one temporary directory.
 */
#include "studio/graphics/weathermap.h"

#include "common/effectpackcontainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Counts the separate outlines of a path. Each outline begins with one move-to element, so two
// closed triangles give 2, however many line elements they have.
int figures(const QPainterPath &path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).isMoveTo();
    return n;
}


// The box runs west, south, east, north, so the town at latitude 51, longitude 11 lies in its
// middle.
QJsonObject document(const QString &id, const QString &en = QStringLiteral("Map"))
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("names"), QJsonObject{{QStringLiteral("en"), en}}},
                       {QStringLiteral("box"), QJsonArray{10.0, 50.0, 12.0, 52.0}},
                       {QStringLiteral("cities"),
                        QJsonArray{QJsonObject{{QStringLiteral("en"), QStringLiteral("Town")},
                                               {QStringLiteral("lat"), 51.0},
                                               {QStringLiteral("lon"), 11.0}}}}};
}

// A QVERIFY that fails in here leaves just this helper; the test is marked as failed, but its
// caller runs on. An existing file is truncated, which lets a test rewrite a pack in place, and f
// is closed on return, so the pack can be read right away.
void writePack(const QString &path, const QJsonObject &map, int version = 1)
{
    // QFile::open() creates a file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sealPack(QJsonObject{{QStringLiteral("format"), QStringLiteral("jorv-map-pack")},
                                 {QStringLiteral("version"), version},
                                 {QStringLiteral("map"), map}}));
}

} // namespace

class TestWeatherMap : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order of their declaration, so this one has to stay on top.
    void packBeforeAnyListing(); // first: nothing has filled the pack table yet
    void grid_data();
    void grid();
    void projection();
    void builtinCountry();
    void names();
    void available();
    void worldUnlisted();
    void install();
    void unsafeIdsRefused_data();
    void unsafeIdsRefused();
    void changedPackLoadedAfresh();

private:
    // Deleted with the test object, so what one test writes is still there for the next.
    QTemporaryDir m_dir;
    QString folder(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
};

void TestWeatherMap::packBeforeAnyListing()
{
    writePack(folder("early") + "/early.jvpmap", document("early"));
    // A file on disk is not enough: its folder has not been listed yet.
    QVERIFY(!WeatherMap::byName("early"));
    QCOMPARE(WeatherMap::available({folder("early")}), QStringList({"armenia", "early"}));
    QVERIFY(WeatherMap::byName("early"));
    QVERIFY(WeatherMap::byName("early")->fromPack);
}

void TestWeatherMap::grid_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("grid");
    // A default QJsonValue is null, which grid() takes as the sign to leave the key out.
    QTest::newRow("absent") << QJsonValue() << 0.5;
    // A value that is present but too small is raised to 0.01; the default of 0.5 is for an absent
    // one.
    QTest::newRow("0") << QJsonValue(0) << 0.01;
    QTest::newRow("negative") << QJsonValue(-3) << 0.01;
    QTest::newRow("0.005") << QJsonValue(0.005) << 0.01;
    QTest::newRow("30") << QJsonValue(30) << 30.0;
}

void TestWeatherMap::grid()
{
    QFETCH(QJsonValue, value);
    QJsonObject doc;
    if (!value.isUndefined() && !value.isNull())
        doc.insert("grid", value);
    // The document holds at most the grid, so a map without box, names or cities must still be
    // built.
    QTEST(WeatherMap::fromJson("m", doc)->grid, "grid");
}

void TestWeatherMap::projection()
{
    const auto map =
        WeatherMap::fromJson("m",
                             QJsonObject{{"box", QJsonArray{43.25, 38.75, 46.75, 41.4}},
                                         {"focus",
                                          QJsonArray{QJsonArray{QJsonArray{43.25, 41.4}, QJsonArray{46.75, 38.75},
                                                                QJsonArray{43.25, 38.75}}}}});
    // Longitudes shrink by the cosine of the box's middle latitude, (38.75 + 41.4) / 2 = 40.075
    // degrees. That cosine is about 0.7652, so 3.5 degrees of longitude become 2.678 units, while
    // the 2.65 degrees of latitude stay as they are.
    const double k = std::cos(40.075 * M_PI / 180);
    // The north-west corner is the origin and y grows southwards. project() takes the latitude
    // first, while the box and the outlines give the longitude first.
    QCOMPARE(map->project(41.4, 43.25), QPointF(0, 0));
    QVERIFY(std::abs(map->project(38.75, 46.75).x() - 3.5 * k) < 1e-9);
    QVERIFY(std::abs(map->project(38.75, 46.75).y() - 2.65) < 1e-9);
    const QRectF b = map->projectedBounds();
    QVERIFY(std::abs(b.width() - 2.678) < 0.001);
    QVERIFY(std::abs(b.height() - 2.65) < 1e-9);
    QCOMPARE(b.topLeft(), QPointF(0, 0));
    // Outlines are stored projected, closed, with the winding rule.
    QCOMPARE(map->focus.fillRule(), Qt::WindingFill);
    QVERIFY(std::abs(map->focus.boundingRect().width() - 3.5 * k) < 1e-9);
    // Three points make a move and two lines; the fourth element is the line back to the start.
    QCOMPARE(map->focus.elementCount(), 4);
}

void TestWeatherMap::builtinCountry()
{
    const auto map = WeatherMap::byName("armenia");
    QVERIFY(map);
    QVERIFY(!map->fromPack);
    QCOMPARE(map->id, QStringLiteral("armenia"));
    QCOMPARE(map->box, QRectF(QPointF(43.25, 38.75), QPointF(46.75, 41.4)));
    QCOMPARE(map->grid, 0.5);
    QCOMPARE(std::count_if(map->cities.begin(), map->cities.end(), [](const auto &c) { return c.main; }), 10);
    QCOMPARE(map->cities.first().nameHy, QStringLiteral("Երևան"));
    QCOMPARE(map->cities.first().latitude, 40.1792);
    QCOMPARE(map->cities.first().longitude, 44.4991);
    QCOMPARE(map->cities.size(), 24);
    QCOMPARE(figures(map->focus), 2);
    QVERIFY(figures(map->land) > 0);
    // Lake Sevan and the lakes across the borders the box reaches.
    QVERIFY(figures(map->water) >= 3);
    // project() gives the units of the stored outlines, so contains() can be asked directly. The
    // second point is that of the first city, which has to be on dry ground.
    QVERIFY(map->water.contains(map->project(40.40, 45.28)));
    QVERIFY(!map->water.contains(map->project(40.1792, 44.4991)));
    // Every outline lies within the box.
    QVERIFY(map->projectedBounds().adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(map->land.boundingRect()));
    QCOMPARE(WeatherMap::byName("armenia"), map); // cached
}

void TestWeatherMap::names()
{
    WeatherMap::City place;
    place.nameEn = QStringLiteral("New York");
    place.nameHy = QStringLiteral("Նյու Յորք");
    // The match trims spaces and ignores case, and it tries each language's name. An empty text
    // therefore matches while one of the names is empty, and stops matching once nameRu is filled
    // in.
    QVERIFY(WeatherMap::nameMatches(place, QStringLiteral("  new york ")));
    QVERIFY(WeatherMap::nameMatches(place, QStringLiteral("նյու յորք")));
    QVERIFY(WeatherMap::nameMatches(place, QString())); // its empty Russian name
    place.nameRu = QStringLiteral("Нью-Йорк");
    QVERIFY(!WeatherMap::nameMatches(place, QString()));
    WeatherMap::City nameless;
    QVERIFY(WeatherMap::nameMatches(nameless, QStringLiteral("  ")));
    QVERIFY(!WeatherMap::nameMatches(nameless, QStringLiteral("x")));
    // The language belongs to the application object and outlives this test. If it was not set
    // before, saved is an invalid QVariant, and setting that at the end removes the property
    // again.
    const QVariant saved = qApp->property("uiLanguage");
    const QList<std::pair<const char *, const char *>> rows{{"ru", "en"}, {"de", "en"}, {"hy", "hy"}, {"", "en"}};
    for (const auto &[language, expected] : rows) {
        qApp->setProperty("uiLanguage", QString::fromLatin1(language));
        QCOMPARE(nameForLanguage("en", "hy", QString()), QString::fromLatin1(expected));
    }
    qApp->setProperty("uiLanguage", "hy");
    // With the Armenian name empty the choice is English, even though a Russian name is there.
    QCOMPARE(nameForLanguage("en", QString(), "ru"), QStringLiteral("en"));
    QCOMPARE(place.localName(), QStringLiteral("Նյու Յորք"));
    qApp->setProperty("uiLanguage", saved);
}

void TestWeatherMap::available()
{
    QCOMPARE(WeatherMap::available({folder("none"), folder("also-none")}), QStringList({"armenia"}));
    // The same pack twice, a pack shadowing the built-in map, two packs of one id.
    writePack(folder("a") + "/Zeta.jvpmap", document("zeta", "First zeta"));
    QFile::copy(folder("a") + "/Zeta.jvpmap", folder("a") + "/copy.jvpmap");
    writePack(folder("b") + "/zeta.jvpmap", document("zeta", "Second zeta"));
    QFile::copy(folder("a") + "/Zeta.jvpmap", folder("b") + "/again.jvpmap");
    writePack(folder("b") + "/armenia.jvpmap", document("armenia", "Not the country"));
    writePack(folder("b") + "/Alpha.jvpmap", document("alpha"));
    writePack(folder("b") + "/new.jvpmap", document("newer"), 2);
    writePack(folder("b") + "/noid.jvpmap", document(QString()));
    QFile junk(folder("b") + "/junk.jvpmap");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a pack");
    junk.close();
    // By id alone alpha would come before armenia, so the built-in map is put first and the packs
    // follow in order of id, not of name: "First zeta" would sort before alpha's "Map". The
    // version 2 pack, the one without an id and the junk file are passed over without spoiling the
    // rest.
    QCOMPARE(WeatherMap::available({folder("a"), folder("b")}), QStringList({"armenia", "alpha", "zeta"}));
    // Folder a is given before b, so its zeta wins.
    QCOMPARE(WeatherMap::byName("zeta")->nameEn, QStringLiteral("First zeta"));
    QCOMPARE(WeatherMap::byName("armenia")->nameEn, QStringLiteral("Armenia"));
    QVERIFY(!WeatherMap::byName("newer"));
    QVERIFY(!WeatherMap::byName("nothing"));
}

void TestWeatherMap::worldUnlisted()
{
    // The world map can be had by its id but is kept out of the list.
    QVERIFY(!WeatherMap::available({}).contains("world"));
    const auto world = WeatherMap::byName("world");
    QVERIFY(world);
    QCOMPARE(world->grid, 30.0);
    QCOMPARE(world->box, QRectF(QPointF(-170, -56), QPointF(180, 76)));
    QCOMPARE(world->cities.first().nameEn, QStringLiteral("London"));
    QCOMPARE(world->cities.first().latitude, 51.5074);
    QCOMPARE(world->cities.first().longitude, -0.1278);
    QCOMPARE(world->cities.size(), 156);
    QVERIFY(std::none_of(world->cities.begin(), world->cities.end(), [](const auto &c) { return c.main; }));
    QCOMPARE(figures(world->land), 399);
    QVERIFY(world->focus.isEmpty() && world->water.isEmpty());
}

void TestWeatherMap::install()
{
    const QString own = folder("own/maps");
    writePack(folder("downloads") + "/Bought map (1).jvpmap", document("lori", "Lori"));
    QString name, error;
    // The target folder does not exist yet, so installPack() has to create it. The new file is
    // named after the id in the pack, not after its source, and the folder listing below shows
    // that nothing else is left beside it.
    QVERIFY(WeatherMap::installPack(folder("downloads") + "/Bought map (1).jvpmap", own, &name, &error));
    QCOMPARE(name, QStringLiteral("Lori"));
    QVERIFY(QFile::exists(own + "/lori.jvpmap"));
    QCOMPARE(QDir(own).entryList(QDir::Files), QStringList({"lori.jvpmap"}));
    // Installing the installed file again copies nothing and succeeds.
    const QDateTime written = QFileInfo(own + "/lori.jvpmap").lastModified();
    // Without the pause a rewrite could get the same time stamp and go unnoticed.
    QTest::qWait(20);
    QVERIFY(WeatherMap::installPack(own + "/lori.jvpmap", own, nullptr, nullptr));
    QCOMPARE(QFileInfo(own + "/lori.jvpmap").lastModified(), written);
    QVERIFY(WeatherMap::available({own}).contains("lori"));
    QVERIFY(!WeatherMap::installPack(folder("missing.jvpmap"), own, &name, &error));
    QCOMPARE(error, QStringLiteral("The file could not be read."));
    QFile junk(folder("junk.jvpmap"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    // Cleared so that the text of the failure before cannot satisfy the check below.
    error.clear();
    QVERIFY(!WeatherMap::installPack(folder("junk.jvpmap"), own, &name, &error));
    QVERIFY(!error.isEmpty());
}

void TestWeatherMap::unsafeIdsRefused_data()
{
    // The id becomes a file name on installing. With "../x" the file would land in safe/x.jvpmap,
    // one level above the target folder, which is the path the test looks at.
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << "../x";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("dots") << "..";
    QTest::newRow("control") << "a\nb";
    QTest::newRow("long") << QString(121, QLatin1Char('m'));
}

void TestWeatherMap::unsafeIdsRefused()
{
    QFETCH(QString, id);
    const QString own = folder("safe/maps");
    writePack(folder("unsafe.jvpmap"), document(id));
    QString error;
    QVERIFY(!WeatherMap::installPack(folder("unsafe.jvpmap"), own, nullptr, &error));
    QCOMPARE(error, QStringLiteral("The file is not a map pack that this studio can use."));
    QVERIFY(!QFile::exists(folder("safe/x.jvpmap")));
    QVERIFY(QDir(own).entryList(QDir::Files).isEmpty());
}

// Listing is also what notices a change: a pack whose file is unchanged keeps its loaded map, a
// rewritten one is read anew, and a deleted one can no longer be looked up.
void TestWeatherMap::changedPackLoadedAfresh()
{
    const QString dir = folder("changing");
    writePack(dir + "/c.jvpmap", document("changing", "Before"));
    WeatherMap::available({dir});
    const auto before = WeatherMap::byName("changing");
    QCOMPARE(before->nameEn, QStringLiteral("Before"));
    WeatherMap::available({dir});
    QCOMPARE(WeatherMap::byName("changing"), before); // unchanged: still cached
    writePack(dir + "/c.jvpmap", document("changing", "After"));
    WeatherMap::available({dir});
    QCOMPARE(WeatherMap::byName("changing")->nameEn, QStringLiteral("After"));
    QCOMPARE(before->nameEn, QStringLiteral("Before")); // a holder keeps its map
    QFile::remove(dir + "/c.jvpmap");
    WeatherMap::available({dir});
    QVERIFY(!WeatherMap::byName("changing"));
}

// Nothing here needs fonts or windows, but names() needs the application object behind qApp.
QTEST_GUILESS_MAIN(TestWeatherMap)
#include "tst_weathermap.moc"
