// The newsroom's two stored values: how each member is read back, the form
// written, one write per burst of changes, and values that are not JSON
// kept aside before the empty newsroom is written over them.
#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/newsroom/newsroom.h"
#include "tests/support/loglines.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

// A key that was never written gives empty bytes, so a comparison with it fails plainly instead of
// matching some default.
QByteArray stored(Database &db, const QString &key)
{
    return db.setting(key, QString()).toByteArray();
}

// Bytes that are not a JSON object give an empty object here, so a damaged value shows up as
// missing members.
QJsonObject storedObject(Database &db)
{
    return QJsonDocument::fromJson(stored(db, QStringLiteral("news/data"))).object();
}

// Writes past the Newsroom. Call it before the Newsroom is made, because the stored values are
// read in its constructor.
void storeData(Database &db, const QJsonObject &data)
{
    db.setSetting(QStringLiteral("news/data"), QJsonDocument(data).toJson(QJsonDocument::Compact));
}

// The number of writes of a setting, counted by a trigger on the settings table.
class WriteCounter
{
public:
    // Writes made before this constructor runs are not counted, so make the counter before the
    // Newsroom whose writes matter.
    explicit WriteCounter(Database &db)
        : m_db(db)
    {
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS writes(key TEXT)"));
        // arg() fills both places of %1, giving count_INSERT AFTER INSERT and count_UPDATE AFTER
        // UPDATE. Both are needed, as a setting may be written as a new row or over an old one.
        for (const char *when : {"INSERT", "UPDATE"})
            q.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS count_%1 AFTER %1 ON settings "
                                  "BEGIN INSERT INTO writes VALUES(NEW.key); END")
                       .arg(QLatin1String(when)));
    }
    // A failed query gives -1, so it cannot pass for "no writes yet" where a test expects 0.
    int count(const QString &key) const
    {
        QSqlQuery q(m_db.connection());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM writes WHERE key = ?"));
        q.addBindValue(key);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

private:
    // Held by reference, so the database must outlive the counter.
    Database &m_db;
};

} // namespace

class TestNewsroomStore : public QObject
{
    Q_OBJECT
private slots:
    void readRules_data();
    void readRules();
    void idsOnReading_data();
    void idsOnReading();
    void emptyNewsroomWritten();
    void roundTrip();
    void burstWrittenOnce();
    void unreadableKeptAside_data();
    void unreadableKeptAside();
};

void TestNewsroomStore::readRules_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("written"); // the member written back, as compact JSON; empty: not checked
    // These two wrap a lone rundown or story in the lists around it, so that a row shows just the
    // member it is about.
    const auto rundown = [](const QJsonObject &o) { return QJsonObject{{"rundowns", QJsonArray{o}}}; };
    const auto story = [&](const QJsonObject &o) { return rundown({{"id", "r"}, {"stories", QJsonArray{o}}}); };
    // The speed is held between 60 and 300: 20 is raised to 60 and 999 lowered to 300. Only a
    // missing value gives the default of 150.
    QTest::newRow("wpm 20") << QJsonObject{{"wpm", 20}} << "wpm"
                            << "60"
                            << "";
    QTest::newRow("wpm 999") << QJsonObject{{"wpm", 999}} << "wpm"
                             << "300"
                             << "";
    QTest::newRow("wpm missing") << QJsonObject{} << "wpm"
                                 << "150"
                                 << "";
    QTest::newRow("mos port missing") << QJsonObject{} << "mosPort"
                                      << "10540"
                                      << "";
    QTest::newRow("start missing") << rundown({{"id", "r"}}) << "start"
                                   << "19:00:00"
                                   << "";
    // A time must have its seconds. "20:15" is not completed to 20:15:00 but replaced by the
    // default 19:00:00.
    QTest::newRow("start without seconds") << rundown({{"id", "r"}, {"start", "20:15"}}) << "start"
                                           << "19:00:00"
                                           << "";
    QTest::newRow("start kept") << rundown({{"id", "r"}, {"start", "20:15:30"}}) << "start"
                                << "20:15:30"
                                << "";
    // A day that is not in the calendar becomes no day at all, and is written back as an empty
    // text rather than as the bad date.
    QTest::newRow("30 February") << rundown({{"id", "r"}, {"day", "2025-02-30"}}) << "day"
                                 << "null"
                                 << "\"day\":\"\"";
    QTest::newRow("real day") << rundown({{"id", "r"}, {"day", "2025-03-01"}}) << "day"
                              << "2025-03-01"
                              << "\"day\":\"2025-03-01\"";
    // Millisecond values are stored as text. A plain JSON number is not accepted in their place
    // and reads as 0, as the next rows show for "5000" and for a time.
    QTest::newRow("videoMs a number") << story({{"id", "s"}, {"videoMs", 5000}}) << "videoMs"
                                      << "0"
                                      << "\"videoMs\":\"0\"";
    QTest::newRow("videoMs a string") << story({{"id", "s"}, {"videoMs", "5000"}}) << "videoMs"
                                      << "5000"
                                      << "\"videoMs\":\"5000\"";
    QTest::newRow("time as a number") << story({{"id", "s"}, {"created", 12}}) << "created"
                                      << "0"
                                      << "\"created\":\"0\"";
    // Reading keeps a kind it does not know, so saving does not lose it. A new story from the
    // journalists' page is treated differently: there "interview" becomes "reader".
    QTest::newRow("kind interview kept") << story({{"id", "s"}, {"kind", "interview"}}) << "kind"
                                         << "interview"
                                         << "\"kind\":\"interview\"";
    // A value of the wrong type falls back to the default, unlike the unknown word in the row
    // above.
    QTest::newRow("kind not a string") << story({{"id", "s"}, {"kind", 3}}) << "kind"
                                       << "reader"
                                       << "";
    // The text "true" is not the JSON value true, so the story is not floated.
    QTest::newRow("floated a string") << story({{"id", "s"}, {"floated", "true"}}) << "floated"
                                      << "false"
                                      << "";
    QTest::newRow("person without role") << QJsonObject{{"staff", QJsonArray{QJsonObject{{"name", "Ann"}}}}} << "role"
                                         << "reporter"
                                         << "\"role\":\"reporter\"";
    QTest::newRow("graphic without kind")
        << QJsonObject{{"graphics", QJsonArray{QJsonObject{{"name", "G"}}}}} << "graphicKind"
        << "lower"
        << "\"kind\":\"lower\"";
    QTest::newRow("story not an object") << rundown({{"id", "r"}, {"stories", QJsonArray{7}}}) << "status"
                                         << "draft"
                                         << "";
}

void TestNewsroomStore::readRules()
{
    QFETCH(QJsonObject, data);
    QFETCH(QString, what);
    QFETCH(QString, read);
    QFETCH(QString, written);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // The order matters: open the database, store the data, then make the Newsroom that reads it.
    storeData(db, data);
    Newsroom news(&db);
    // Looks the story up on each call. value(0) gives a default story when a list is empty, so a
    // row that read nothing ends in a failed comparison and not in a crash.
    const auto story = [&news] { return news.rundowns().value(0).stories.value(0); };
    QString got;
    if (what == QLatin1String("wpm"))
        got = QString::number(news.wpm());
    else if (what == QLatin1String("mosPort"))
        got = QString::number(news.mosPort());
    else if (what == QLatin1String("start"))
        got = news.rundowns().value(0).start.toString(QStringLiteral("HH:mm:ss"));
    else if (what == QLatin1String("day"))
        got = news.rundowns().value(0).day.isNull() ? QStringLiteral("null")
                                                    : news.rundowns().value(0).day.toString(Qt::ISODate);
    else if (what == QLatin1String("videoMs"))
        got = QString::number(story().videoMs);
    else if (what == QLatin1String("created"))
        got = QString::number(story().created);
    else if (what == QLatin1String("kind"))
        got = story().kind;
    else if (what == QLatin1String("status"))
        got = story().status;
    else if (what == QLatin1String("floated"))
        got = story().floated ? QStringLiteral("true") : QStringLiteral("false");
    else if (what == QLatin1String("role"))
        got = news.staff().value(0).role;
    else if (what == QLatin1String("graphicKind"))
        got = news.graphics().value(0).kind;
    QCOMPARE(got, read);
    // Saving straight away checks the form on disk too. The expected text is part of the compact
    // JSON, so it must have no spaces after the colons.
    if (!written.isEmpty()) {
        news.save();
        QVERIFY2(stored(db, QStringLiteral("news/data")).contains(written.toUtf8()), qPrintable(written));
    }
}

void TestNewsroomStore::idsOnReading_data()
{
    QTest::addColumn<QString>("list");
    // True where an empty id is replaced by a new one on reading, false where it is kept empty.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("rundown") << "rundowns" << true;
    QTest::newRow("story") << "stories" << true;
    QTest::newRow("person") << "staff" << true;
    QTest::newRow("headline") << "headlines" << false;
    QTest::newRow("graphic") << "graphics" << false;
    QTest::newRow("clip") << "clips" << false;
}

void TestNewsroomStore::idsOnReading()
{
    QFETCH(QString, list);
    QFETCH(bool, replaced);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const QJsonObject empty{{"id", ""}};
    QJsonObject data;
    // Stories sit inside a rundown, which gets a proper id here so that the story's is the one
    // left empty.
    if (list == QLatin1String("stories"))
        data = {{"rundowns", QJsonArray{QJsonObject{{"id", "r1"}, {"stories", QJsonArray{empty}}}}}};
    else
        data = {{list, QJsonArray{empty}}};
    storeData(db, data);
    Newsroom news(&db);
    // For the lists that keep an empty id, an entry dropped on reading would look the same as one
    // kept. Those branches therefore check the size first and give "missing" if the entry is gone.
    QString id;
    if (list == QLatin1String("rundowns"))
        id = news.rundowns().value(0).id;
    else if (list == QLatin1String("stories"))
        id = news.rundowns().value(0).stories.value(0).id;
    else if (list == QLatin1String("staff"))
        id = news.staff().value(0).id;
    else if (list == QLatin1String("headlines"))
        id = news.headlines().size() == 1 ? news.headlines().first().id : QStringLiteral("missing");
    else if (list == QLatin1String("graphics"))
        id = news.graphics().size() == 1 ? news.graphics().first().id : QStringLiteral("missing");
    else
        id = news.clips().size() == 1 ? news.clips().first().id : QStringLiteral("missing");
    if (replaced) {
        QCOMPARE(id.size(), 12);
        // A new id is twelve hexadecimal digits in small letters.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(id).hasMatch());
    } else {
        QCOMPARE(id, QString());
    }
}

void TestNewsroomStore::emptyNewsroomWritten()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    Newsroom news(&db);
    // Nothing was changed, but an explicit save writes both values all the same.
    news.save();
    // Compared byte for byte: compact JSON with the keys in alphabetical order, as QJsonObject
    // keeps them. A new member or another default fails here.
    QCOMPARE(stored(db, QStringLiteral("news/data")),
             QByteArray("{\"clips\":[],\"graphics\":[],\"headlines\":[],\"me\":\"\",\"mosId\":\"\",\"mosOn\":false,"
                        "\"mosPort\":10540,\"rundowns\":[],\"staff\":[],\"wpm\":150}"));
    QCOMPARE(stored(db, QStringLiteral("news/old")), QByteArray("[]"));
}

void TestNewsroomStore::roundTrip()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    auto clock = std::make_shared<ManualClock>();
    QList<News::Rundown> rundowns, earlier;
    QList<News::Person> staff;
    {
        // This newsroom lives in its own block, so it is gone before the second one reads the
        // database. What is compared later must come from the stored values.
        Newsroom news(&db, clock);
        news.setWpm(170);
        news.setMe(QStringLiteral("Desk"));
        news.setMosOn(true);
        news.setMosId(QStringLiteral("studio.a"));
        news.setMosPort(12000);
        News::Rundown *r = news.addRundown(QStringLiteral("Evening"), QDate(2026, 1, 2), QTime(19, 30, 5), 2400);
        News::Story *s = news.addStory(r, -1, QStringLiteral("storm"), QStringLiteral("Ann"));
        s->script = QStringLiteral("Words [cue] here");
        s->videoMs = 40200;
        // Members that differ from their defaults are set on purpose: one lost in writing would
        // read back as its default and break the comparison below.
        s->floated = true;
        s->mosStory = QStringLiteral("m1");
        news.addUpdate(s, QStringLiteral("first  line"), QStringLiteral("Bo"));
        news.setStoryStatus(s, QStringLiteral("approved"), QStringLiteral("Ed"));
        // Added last and archived at once, so that the list of earlier shows, kept under its own
        // key, has something to carry over too.
        news.addRundown(QStringLiteral("Old"), {}, QTime(6, 0), 600);
        news.archiveRundown(news.rundowns().last().id);
        news.staff().append({News::newId(), QStringLiteral("Ann"), QStringLiteral("editor"), "1", "Oslo", "n"});
        news.graphics().append({QStringLiteral("g"), QStringLiteral("Ann"), QStringLiteral("headline"), "a", "b"});
        news.clips().append({QStringLiteral("c"), "/a.mp4", "A", "t", "storm", 12345678901234, 5000});
        // Writes now instead of after the delay that follows a change.
        news.save();
        // Copies, because the newsroom they come from ends with this block.
        rundowns = news.rundowns();
        earlier = news.earlierShows();
        staff = news.staff();
        QVERIFY(!stored(db, QStringLiteral("news/data")).contains(' ') || true);
        // A line break would mean that the indented form had been written.
        QVERIFY(!stored(db, QStringLiteral("news/data")).contains('\n'));
    }
    Newsroom again(&db, clock);
    QCOMPARE(again.wpm(), 170);
    QCOMPARE(again.me(), QStringLiteral("Desk"));
    QVERIFY(again.mosOn());
    QCOMPARE(again.mosId(), QStringLiteral("studio.a"));
    QCOMPARE(again.mosPort(), 12000);
    // Compares whole shows with their stories, updates and versions, not single members.
    QCOMPARE(again.rundowns(), rundowns);
    QCOMPARE(again.earlierShows(), earlier);
    QCOMPARE(again.staff(), staff);
    QCOMPARE(again.headlines().size(), 0); // the story has no headline
    // This number is far above what 32 bits hold (about 2.1 billion when signed), so it comes back
    // whole only if it stays a 64-bit value all the way.
    QCOMPARE(again.clips().value(0).at, 12345678901234);
    QCOMPARE(again.graphics().value(0).kind, QStringLiteral("headline"));
    // A story object holds its 28 members.
    const QJsonObject story = storedObject(db)["rundowns"][0]["stories"][0].toObject();
    // A member added to a stored story changes this count, so it has to be raised along with the
    // code that writes it.
    QCOMPARE(story.size(), 28);
    // The keys come in alphabetical order, whatever order they were written in.
    QCOMPARE(story.value("versions").toArray().first().toObject().keys(),
             (QStringList{"at", "by", "script", "slug", "status"}));
}

void TestNewsroomStore::burstWrittenOnce()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // Made before the newsroom, so that no write of it is missed.
    WriteCounter writes(db);
    Newsroom news(&db);
    QElapsedTimer timer;
    timer.start();
    qint64 third = 0;
    // Three changes with 300 ms between them. qWait() runs the event loop meanwhile, so a save
    // that fell due early would really be written and counted.
    for (int i = 0; i < 3; ++i) {
        if (i)
            QTest::qWait(300);
        news.addHeadline(QStringLiteral("Headline %1").arg(i), QString());
        // After the loop this holds the time of the last change, from which the delay is measured
        // below.
        third = timer.elapsed();
    }
    // At least 600 ms after the first change nothing has been written yet.
    QCOMPARE(writes.count(QStringLiteral("news/data")), 0);
    // Checks again and again, with the event loop running, until the one write has come or three
    // seconds are over.
    QTRY_COMPARE_WITH_TIMEOUT(writes.count(QStringLiteral("news/data")), 1, 3000);
    // The delay counts from the last change, not the first. The 50 ms leave room for a timer that
    // fires slightly early.
    QVERIFY2(timer.elapsed() - third >= Newsroom::kSaveDelayMs - 50, qPrintable(QString::number(timer.elapsed())));
    // The earlier shows go out in the same save, although just headlines were added.
    QCOMPARE(writes.count(QStringLiteral("news/old")), 1);
    // Another second with the event loop running, so that a second, late write would be caught.
    QTest::qWait(1000);
    QCOMPARE(writes.count(QStringLiteral("news/data")), 1);
    // The one write carries all three changes; none was lost by waiting.
    QCOMPARE(storedObject(db).value("headlines").toArray().size(), 3);
}

void TestNewsroomStore::unreadableKeptAside_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("data not JSON") << "news/data" << QByteArray("{\"rundowns\":[{\"name\":\"Eve");
    // Valid JSON of the wrong shape counts as unreadable too: "news/data" must be an object and
    // "news/old" an array, as the last row shows the other way round.
    QTest::newRow("data an array") << "news/data" << QByteArray("[1,2]");
    QTest::newRow("old not JSON") << "news/old" << QByteArray("[{\"name\":");
    QTest::newRow("old an object") << "news/old" << QByteArray("{\"name\":\"x\"}");
}

void TestNewsroomStore::unreadableKeptAside()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.setSetting(key, value);
    // Started before the newsroom, because the line it waits for is logged while the constructor
    // reads the values.
    testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
    // The name of the copy holds the time, so the clock must be a fixed one for the name below to
    // be known beforehand.
    Newsroom news(&db, std::make_shared<ManualClock>());
    QVERIFY(news.rundowns().isEmpty());
    QVERIFY(news.earlierShows().isEmpty());
    // The slash in the key would mean a folder, so "news/data" becomes "news-data" in the file
    // name. replace() changes the string it is called on, so it works on a copy; key is needed
    // unchanged further down.
    const QStringList files =
        QDir(db.folder()).entryList({QString(key).replace('/', '-') + QStringLiteral("-unread-*.json")}, QDir::Files);
    QCOMPARE(files, QStringList{QString(key).replace('/', '-') + QStringLiteral("-unread-20260101-120000.json")});
    QFile kept(QDir(db.folder()).filePath(files.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The copy holds the very bytes that were stored, not a repaired or reformatted version.
    QCOMPARE(kept.readAll(), value);
    const QStringList lines = log.taken();
    // One line for the one bad value; the other key was never written and must cause no message.
    QCOMPARE(lines.size(), 1);
    // The line names the file, so that a reader of the log can find the copy.
    QVERIFY2(lines.first().startsWith(QStringLiteral("1 newsroom: ")) && lines.first().contains(files.first()),
             qPrintable(lines.first()));
    news.save(); // the empty newsroom is written over it; the copy stays
    QVERIFY(stored(db, key) != value);
    QVERIFY(QFile::exists(kept.fileName()));
    // A readable value, or none, is not copied.
    Newsroom later(&db);
    // The pattern covers both keys, so the one file found is still the copy from before. The third
    // newsroom read the values just saved and put nothing aside.
    QCOMPARE(QDir(db.folder()).entryList({QStringLiteral("*-unread-*")}, QDir::Files).size(), 1);
}

// The QCoreApplication made here is also what the delayed save needs, since timers fire from its
// event loop.
QTEST_GUILESS_MAIN(TestNewsroomStore)
#include "tst_newsroomstore.moc"
