// The built-in scene templates written into a studio database: scenes and
// counts by number, their layers, and a database that cannot make a scene.
#include "studio/app/database.h"
#include "studio/app/templates.h"
#include "tests/support/tempdatadir.h"

#include <QSqlQuery>
#include <QTest>

// Each test opens a database in its own temporary folder, so the scenes it loads are the ones it
// added and can be addressed by index.
class TestTemplates : public QObject
{
    Q_OBJECT
private slots:
    void templatesByNumber_data();
    void templatesByNumber();
    void layouts();
    void aSceneTheDatabaseCannotMakeStopsTheTemplate();
};

// Names and counts are matched by position: in the news row the third scene, "News - Presenter and
// report", must have 4 sources.
void TestTemplates::templatesByNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("counts"); // sources per scene
    QTest::addColumn<QColor>("background");

    const QStringList webinar{"Webinar - Welcome", "Webinar - Speaker", "Webinar - Slides and speaker",
                              "Webinar - Questions"};
    QTest::newRow("news") << 0
                          << QStringList{"News - Opening", "News - Presenter", "News - Presenter and report",
                                         "News - Break"}
                          << QList<int>{2, 2, 4, 2} << QColor(10, 24, 52);
    QTest::newRow("talk show") << 1
                               << QStringList{"Talk show - Title", "Talk show - Host", "Talk show - Two shot",
                                              "Talk show - Break"}
                               << QList<int>{2, 1, 3, 2} << QColor(40, 14, 40);
    QTest::newRow("sports") << 2 << QStringList{"Sports - Before the match", "Sports - Field", "Sports - Half time"}
                            << QList<int>{3, 2, 3} << QColor(6, 40, 22);
    QTest::newRow("event") << 3
                           << QStringList{"Event - Before the start", "Event - Main camera", "Event - Words on screen",
                                          "Event - Thank you"}
                           << QList<int>{3, 1, 3, 2} << QColor(36, 26, 12);
    QTest::newRow("webinar") << 4 << webinar << QList<int>{2, 1, 2, 2} << QColor(16, 30, 44);
    // Numbers outside 0 to 4 get the webinar scenes on either side, but the colour comes from the
    // nearer end of the list: 9 takes the webinar's own, -1 that of number 0.
    QTest::newRow("9 is the webinar") << 9 << webinar << QList<int>{2, 1, 2, 2} << QColor(16, 30, 44);
    QTest::newRow("-1 is the webinar on the news colour")
        << -1 << webinar << QList<int>{2, 1, 2, 2} << QColor(10, 24, 52);
}

void TestTemplates::templatesByNumber()
{
    QFETCH(int, number);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, counts);
    QFETCH(QColor, background);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // Recognisable ids, so the loop below can tell that each camera and screen source received the
    // device meant for it.
    const scenetemplates::Devices devices{QStringLiteral("cam0"), QStringLiteral("Screen#0")};
    QString why;
    // `add` returns the id of the first scene it made; an empty `why` afterwards means that
    // nothing failed.
    const qint64 first = scenetemplates::add(db, number, devices, &why);
    QCOMPARE(why, QString());
    // A second run adds a second set of the same names.
    const qint64 again = scenetemplates::add(db, number, devices, &why);
    const QList<Scene> scenes = db.loadScenes();
    // Two runs of the news template give 8 scenes, two of the sports template 6, as that one has
    // three names.
    QCOMPARE(scenes.size(), 2 * names.size());
    QCOMPARE(scenes.first().id, first);
    // The second set starts right behind the first, so for news its first scene is at index 4.
    // This also relies on `loadScenes` returning scenes in the order they were added.
    QCOMPARE(scenes.at(names.size()).id, again);
    for (int i = 0; i < scenes.size(); ++i) {
        const Scene &scene = scenes[i];
        // The remainder maps both sets onto one list of names: with four names, index 5 is checked
        // against name 1.
        QCOMPARE(scene.name, names[i % names.size()]);
        QCOMPARE(scene.sources.size(), counts[i % names.size()]);
        for (const Source &s : scene.sources) {
            QVERIFY(s.visible);
            // Full opacity picks out the backgrounds. Translucent fills, such as the event's black
            // veil at alpha 150, have colours of their own and are passed over.
            if (s.kind == int(SourceKind::SolidColor) && s.color.alpha() == 255)
                QCOMPARE(s.color, background);
            if (s.kind == int(SourceKind::Camera))
                QCOMPARE(s.path, QStringLiteral("cam0"));
            if (s.kind == int(SourceKind::Screen))
                QCOMPARE(s.path, QStringLiteral("Screen#0"));
            if (s.kind == int(SourceKind::Clock)) {
                // For a clock the text holds the time format rather than words to show.
                QCOMPARE(s.text, QStringLiteral("HH:mm"));
                QCOMPARE(s.color, QColor(0, 0, 0, 170));
            }
        }
    }
}

void TestTemplates::layouts()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QString why;
    // The order of these two calls fixes the indexes used below: sports fills scenes 0 to 2 and
    // event 3 to 6, so `scenes[5]` is "Event - Words on screen".
    scenetemplates::add(db, 2, {}, &why);
    scenetemplates::add(db, 3, {}, &why);
    const QList<Scene> scenes = db.loadScenes();
    // The field's score sits small at the top left over the camera.
    const Source score = scenes[1].sources[1];
    QCOMPARE(score.text, QStringLiteral("HOME 0 : 0 AWAY"));
    // The rectangle is given in fractions, so the score starts 3 percent in from the left and the
    // top and takes up 34 percent of the width.
    QCOMPARE(score.rect, QRectF(0.03, 0.03, 0.34, 0.08));
    QCOMPARE(score.fontPct, 4.5);
    QCOMPARE(scenes[1].sources[0].path, QString()); // no camera: an empty path
    // Half time: the score line below the big words, those in the accent.
    const QList<Source> half = scenes[2].sources;
    QCOMPARE(half[1].text, QStringLiteral("HALF TIME"));
    QCOMPARE(half[1].color, QColor(245, 166, 35));
    QCOMPARE(half[1].fontPct, 13.0);
    // The edges may touch but not overlap.
    QVERIFY(half[2].rect.top() >= half[1].rect.bottom());
    QCOMPARE(scenes[0].sources[1].text, QStringLiteral("HOME  -  AWAY"));
    // The veil over the event's camera is black at alpha 150, in front of the camera.
    const QList<Source> words = scenes[5].sources;
    // Sources are listed from back to front, so the index also states what covers what: camera,
    // veil, then words.
    QCOMPARE(words[0].kind, int(SourceKind::Camera));
    QCOMPARE(words[1].kind, int(SourceKind::SolidColor));
    QCOMPARE(words[1].color, QColor(0, 0, 0, 150));
    // 0.06 + 0.88 = 0.94, which leaves the same margin of 0.06 on the right as on the left.
    QCOMPARE(words[2].rect, QRectF(0.06, 0.6, 0.88, 0.3));
    QCOMPARE(words[2].fontPct, 6.5);
}

void TestTemplates::aSceneTheDatabaseCannotMakeStopsTheTemplate()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QSqlQuery q(db.connection());
    // The trigger needs the `scenes` table, so it is created after `open`. ABORT undoes the
    // failing insert alone, so "News - Opening", written before it, stays in the database.
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON scenes WHEN NEW.name = 'News - Presenter' "
                                  "BEGIN SELECT RAISE(ABORT, 'full'); END")));
    QString why;
    const qint64 first = scenetemplates::add(db, 0, {}, &why);
    // The id of the scene that was made is still returned, so a caller must look at `why` to learn
    // that the template is incomplete.
    QVERIFY(first > 0);
    QVERIFY2(why.contains(QStringLiteral("News - Presenter")), qPrintable(why));
    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes.size(), 1);
    // The opening scene is complete with both of its sources; the template stopped between scenes,
    // not inside one.
    QCOMPARE(scenes.first().sources.size(), 2);
    // No source was written under an invalid scene id.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sources")));
    QVERIFY(q.next());
    // Counted over the whole table, because a source with an invalid scene id would not show up
    // under any loaded scene.
    QCOMPARE(q.value(0).toInt(), 2);
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
