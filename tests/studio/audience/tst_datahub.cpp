/*
 * Tests DataHub, which fetches sources over HTTP or from local files, turns the bodies into named
 * values and ticker items and keeps a status for each source. FileServer stands in for the
 * network: it answers from a table, can hold a path open and records request heads so that tests
 * can count them. A ManualClock replaces the time where refresh intervals or status times matter,
 * so no test waits for an interval to pass. Tests of pure conversion skip the hub and call
 * convertData, the JSON helpers, readWeather or parsePlace directly. The typical order is to fill
 * the server, append sources, call refresh, wait with settled and then read the source.
 */
#include "studio/audience/datahub.h"

#include "studio/audience/weatherfetch.h"
#include "studio/model/studioclock.h"
#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using testsupport::LogLines;
using testsupport::MemorySettings;
using Values = QMap<QString, QString>;

namespace {

// A plain HTTP server on 127.0.0.1: answers each path from its table, or keeps
// the request open while the path is held, and counts what was asked.
class FileServer : public QTcpServer
{
public:
    // An aggregate, so a test can write just the body in braces and get status 200.
    struct Answer
    {
        QByteArray body;
        int status = 200;
    };
    FileServer()
    {
        // Without a port argument the system picks a free one, which is why url() reads it back
        // from the server.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several queued connections, so the loop empties the queue.
            // The socket is the context of the inner connection, which therefore ends with it.
            while (QTcpSocket *s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    // The path leaves held first, so that later requests for it are answered at once. take()
    // removes the waiting sockets from the table, so none is answered twice, and the body is
    // looked up now and not when the request came in.
    void release(const QString &path)
    {
        held.remove(path);
        for (QTcpSocket *s : waiting.take(path))
            answer(s, path);
    }
    // Keyed by path without the query. A path that is not in the table is answered with 404.
    QHash<QString, Answer> answers;
    QSet<QString> held;
    // One entry for each complete request, held ones included, so its size is the number of
    // requests received.
    QStringList heads; // request line and headers
    // Requests that arrived while their path was held. Tests watch the size of a list to know that
    // a request has really reached the server.
    QHash<QString, QList<QTcpSocket *>> waiting;

private:
    void read(QTcpSocket *s)
    {
        // A head may arrive in pieces, so the bytes are collected per socket and nothing happens
        // before the blank line that ends the headers.
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QString head = QString::fromUtf8(buffer.left(end));
        heads.append(head);
        const QString target = head.section(QLatin1Char(' '), 1, 1);
        // Only the path selects the answer. The query stays in heads, where weatherThroughTheHub
        // checks it.
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        if (held.contains(path))
            waiting[path].append(s);
        else
            answer(s, path);
    }
    void answer(QTcpSocket *s, const QString &path)
    {
        const Answer a = answers.value(path, {QByteArray("missing"), 404});
        s->write(QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: %2\r\nConnection: close\r\n\r\n")
                     .arg(a.status)
                     .arg(a.body.size())
                     .toUtf8());
        s->write(a.body);
        // Qt sends what is still buffered before it closes, so a large body is not cut off.
        // Together with the Connection: close header this means one request per connection.
        s->disconnectFromHost();
    }
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

DataSource source(int kind, const QString &address, const QString &name = QStringLiteral("S"))
{
    DataSource s;
    s.kind = kind;
    s.address = address;
    s.name = name;
    return s;
}

// Waits until the source is no longer pending.
bool settled(DataHub &hub, int index)
{
    // Also true at once when no request was started, so callers check the status or the request
    // count as well. The result is false if the source is still pending after 10 s.
    return QTest::qWaitFor([&] { return !hub.isPending(index); }, 10000);
}

// Builds a feed with items numbered from 1. The two blanks in the feed title are there for the
// rows that expect Daily News with one. The extra text goes in after the items, where a test can
// put a broken item.
QByteArray rss(int items, const QString &extra = QString())
{
    QString out = QStringLiteral("<?xml version=\"1.0\"?><rss><channel><title>Daily  News</title>");
    for (int i = 1; i <= items; ++i)
        out += QStringLiteral("<item><title>Story %1</title><description>Text %1</description></item>").arg(i);
    return (out + extra + QStringLiteral("</channel></rss>")).toUtf8();
}

// One point of a compact forecast series.
QJsonObject point(const QDateTime &time, double temperature, const QString &symbol, double wind = 1,
                  double humidity = 50)
{
    return QJsonObject{{"time", time.toUTC().toString(Qt::ISODate)},
                       {"data",
                        QJsonObject{{"instant",
                                     QJsonObject{{"details",
                                                  QJsonObject{{"air_temperature", temperature},
                                                              {"relative_humidity", humidity},
                                                              {"wind_speed", wind}}}}},
                                    {"next_1_hours", QJsonObject{{"summary", QJsonObject{{"symbol_code", symbol}}}}}}}};
}

QByteArray forecast(const QJsonArray &points)
{
    return QJsonDocument(QJsonObject{{"type", "Feature"}, {"properties", QJsonObject{{"timeseries", points}}}})
        .toJson();
}

// Start time of the manual clocks, and so the source of the 12:00:00 in the expected status texts.
const QDateTime kNoon(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());

} // namespace

class TestDataHub : public QObject
{
    Q_OBJECT
private slots:
    void loadsWithClamps_data();
    void loadsWithClamps();
    void savesTheTenKeys();
    void timerFloors();
    void pendingAndFiles();
    void failures();
    void staleAnswers();
    void readOuts();
    void stepRow();
    void conversions_data();
    void conversions();
    void deepMarkup_data();
    void deepMarkup();
    void feedTitles_data();
    void feedTitles();
    void jsonHelpers_data();
    void jsonHelpers();
    void weatherThroughTheHub();
    void weatherReading();
    void weatherSymbols_data();
    void weatherSymbols();
    void places_data();
    void places();
};

// Stored settings may be damaged. A number that is too small is raised, so a refresh of 3 or 0
// gives 5, while a missing one or one stored as text gives the default 60. Kinds are held between
// 0 and 5. An array entry that is no object still makes a default source, but a text that is no
// JSON array makes none.
void TestDataHub::loadsWithClamps_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("refresh");
    QTest::newRow("refresh 3") << R"([{"refresh":3}])" << 1 << 0 << 5;
    QTest::newRow("refresh 0") << R"([{"refresh":0,"kind":2}])" << 1 << 2 << 5;
    QTest::newRow("refresh missing") << R"([{"kind":9}])" << 1 << 5 << 60;
    QTest::newRow("kind below") << R"([{"kind":-2,"refresh":"30"}])" << 1 << 0 << 60;
    QTest::newRow("not an object") << R"([7])" << 1 << 0 << 60;
    QTest::newRow("not an array") << R"({"name":"x"})" << 0 << 0 << 0;
    QTest::newRow("not JSON") << "name=x" << 0 << 0 << 0;
}

void TestDataHub::loadsWithClamps()
{
    QFETCH(QString, stored);
    QFETCH(int, count);
    MemorySettings settings;
    settings.values.insert("data/sources", stored);
    DataHub hub(&settings);
    QCOMPARE(hub.sources().size(), count);
    // Rows with a count of 0 have no source to look at, so indexing must be skipped for them.
    if (count) {
        QFETCH(int, kind);
        QFETCH(int, refresh);
        QCOMPARE(hub.sources()[0].kind, kind);
        QCOMPARE(hub.sources()[0].refresh, refresh);
        QCOMPARE(hub.sources()[0].name, QStringLiteral("News"));
    }
}

// Compares the stored text as a whole, so a new or renamed key fails here. Values and status
// belong to the running program: they are set before saving and must be missing from the text. The
// keys are in alphabetical order because QJsonObject sorts them.
void TestDataHub::savesTheTenKeys()
{
    MemorySettings settings;
    DataHub hub(&settings);
    DataSource s = source(DataKind::Weather, "x", "Town");
    s.values.insert("Temperature", "3");
    s.status = "kept out";
    hub.sources().append(s);
    hub.save();
    QCOMPARE(settings.values.value("data/sources").toString(),
             QStringLiteral(R"([{"address":"x","kind":3,"lat":40.1792,"lon":44.4991,"mapping":"","name":"Town",)"
                            R"("on":true,"refresh":60,"row":0,"ticker":false}])"));
    // A second hub on the same settings shows that the saved text can be read back and brings no
    // old values with it.
    DataHub again(&settings);
    QCOMPARE(again.sources()[0].name, QStringLiteral("Town"));
    QVERIFY(again.sources()[0].values.isEmpty());
}

void TestDataHub::timerFloors()
{
    FileServer server;
    server.answers.insert("/feed", {rss(2)});
    server.answers.insert("/weatherapi/locationforecast/2.0/compact", {forecast({point(kNoon, 5, "fair_day")})});
    MemorySettings settings;
    // The weather source has no address of its own; the hub takes the base address of the service
    // from this setting.
    settings.values.insert("audience/services", QStringLiteral("{\"weather\":\"%1\"}").arg(server.url("")));
    auto clock = std::make_shared<ManualClock>(1000, kNoon);
    DataHub hub(&settings);
    hub.setClock(clock);
    DataSource fast = source(DataKind::News, server.url("/feed"), "Fast");
    fast.refresh = 3; // raised to the floor of 5 s
    DataSource weather = source(DataKind::Weather, QString(), "Town");
    DataSource off = source(DataKind::News, server.url("/feed"), "Off");
    off.on = false;
    hub.sources() << fast << weather << off;
    // Counts requests by a piece of the request line. Both news sources use /feed, so a fetch for
    // the source that is switched off would show up in the same number.
    auto asked = [&server](const char *path) {
        return int(std::count_if(server.heads.cbegin(), server.heads.cend(),
                                 [path](const QString &h) { return h.contains(QLatin1String(path)); }));
    };
    // The first call asks both sources that are on, as neither has been fetched yet. Later calls
    // depend on the time passed on the manual clock.
    hub.refreshDue();
    QVERIFY(settled(hub, 0) && settled(hub, 1));
    QCOMPARE(asked("/feed"), 1);
    QCOMPARE(asked("/compact"), 1);
    // The request went out at 1000 on the clock, so 4999 more is one millisecond short of the 5 s
    // floor and the next step of 1 reaches it. The source was appended directly and not loaded, so
    // the floor holds for the timer too and not just for stored settings.
    clock->advance(4999);
    hub.refreshDue();
    QCOMPARE(asked("/feed"), 1);
    clock->advance(1);
    hub.refreshDue();
    QVERIFY(settled(hub, 0));
    QCOMPARE(asked("/feed"), 2);
    clock->advance(60000); // past the weather source's own 60 s, short of its 600 s floor
    hub.refreshDue();
    QVERIFY(settled(hub, 0));
    QCOMPARE(asked("/feed"), 3);
    QCOMPARE(asked("/compact"), 1);
    // By now 665 s have passed since the first weather request, more than its floor of 600 s, so
    // the timer asks again.
    clock->advance(600000);
    hub.refreshDue();
    QVERIFY(settled(hub, 1));
    QCOMPARE(asked("/compact"), 2);
    hub.refresh(1); // asked by hand: at once
    QVERIFY(settled(hub, 1));
    QCOMPARE(asked("/compact"), 3);
    hub.refreshAll();
    QVERIFY(settled(hub, 0) && settled(hub, 1));
    QCOMPARE(asked("/feed"), 5); // Fast four times by the timer, once now, never Off
    // Asking by hand works for a source that is switched off as well; only the timer and
    // refreshAll pass it over.
    hub.refresh(2);
    QVERIFY(settled(hub, 2));
    QCOMPARE(asked("/feed"), 6);
    QCOMPARE(hub.sources()[2].values.value("Count"), QStringLiteral("2"));
}

// Mixes one slow HTTP source with six addresses that must be settled without the network: a path
// with blanks around it, a file URL, a missing file, a named pipe, a directory and a blank
// address.
void TestDataHub::pendingAndFiles()
{
    FileServer server;
    server.answers.insert("/slow.csv", {"a,b\n1,2\n"});
    server.held.insert("/slow.csv");
    QTemporaryDir dir;
    const QString csv = dir.filePath("t.csv");
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Team,Score\nLions,3\n");
    f.close();
    const QString fifo = dir.filePath("pipe");
    // Opening a pipe for reading blocks until somebody writes to it. Nobody does here, so a hub
    // that opened it like a normal file would hang the test.
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    DataHub hub(nullptr);
    hub.sources() << source(DataKind::Table, server.url("/slow.csv")) << source(DataKind::Table, "  " + csv + " ")
                  << source(DataKind::Table, QUrl::fromLocalFile(csv).toString())
                  << source(DataKind::Table, dir.filePath("none.csv")) << source(DataKind::Table, fifo)
                  << source(DataKind::Table, dir.path()) << source(DataKind::Table, "   ");
    hub.refresh(0);
    QVERIFY(hub.isPending(0));
    // Waits until the request is open on the server, so that the second refresh surely falls into
    // the pending time. It must be ignored: the 50 ms give a second request time to arrive, and
    // the count stays 1.
    QVERIFY(QTest::qWaitFor([&] { return server.waiting.value("/slow.csv").size() == 1; }, 5000));
    hub.refresh(0);
    QTest::qWait(50);
    QCOMPARE(server.heads.size(), 1);
    server.release("/slow.csv");
    QVERIFY(settled(hub, 0));
    QCOMPARE(hub.sources()[0].values.value("a"), QStringLiteral("1"));
    for (int i = 1; i <= 6; ++i) {
        hub.refresh(i);
        QVERIFY(!hub.isPending(i)); // read at once, never through the network
    }
    QCOMPARE(server.heads.size(), 1);
    QCOMPARE(hub.sources()[1].values.value("Score"), QStringLiteral("3"));
    QCOMPARE(hub.sources()[2].values.value("Team"), QStringLiteral("Lions"));
    // Missing file, pipe and directory share one status text, so none of them is read as an empty
    // table.
    for (int i : {3, 4, 5}) {
        QCOMPARE(hub.sources()[i].status, QStringLiteral("The file cannot be read."));
        QVERIFY(hub.sources()[i].failed);
    }
    QCOMPARE(hub.sources()[6].status, QStringLiteral("No address yet."));
    QVERIFY(hub.sources()[6].failed);
}

void TestDataHub::failures()
{
    FileServer server;
    // One MiB over the limit of 32 MiB named in the status checked at the end.
    server.answers.insert("/big", {QByteArray(33 * 1024 * 1024, 'x')});
    // Takes a port and gives it up again, so that nothing listens on the address of the first
    // source.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    LogLines log;
    DataHub hub(nullptr);
    const QString secret = QStringLiteral("http://127.0.0.1:%1/rates?key=SECRET123").arg(port);
    hub.sources() << source(DataKind::Json, secret, "Rates") << source(DataKind::Json, server.url("/big"), "Big");
    hub.refresh(0);
    QVERIFY(settled(hub, 0));
    const DataSource &s = hub.sources()[0];
    QVERIFY(s.failed);
    QVERIFY2(s.status.startsWith("Not reached: "), qPrintable(s.status));
    // Feed addresses can carry keys, so neither the path nor the query may reach the status text,
    // and the log line below must not show the key either.
    QVERIFY2(!s.status.contains("SECRET") && !s.status.contains("/rates"), qPrintable(s.status));
    hub.refresh(0);
    QVERIFY(settled(hub, 0));
    QStringList lines = log.taken();
    // Two equal failures in a row give one line; otherwise a dead source would fill the log at
    // every refresh.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].startsWith("data: Rates: ") && !lines[0].contains("SECRET"));
    // A success between two failures makes the next one log again.
    hub.applyData(0, "{\"ok\":true}");
    QVERIFY(!hub.sources()[0].failed);
    // After the success this failure counts as new and is logged again. The values from that
    // success stay, so a short outage does not blank what is on show.
    hub.refresh(0);
    QVERIFY(settled(hub, 0));
    QCOMPARE(log.taken().size(), 1);
    QCOMPARE(hub.sources()[0].values.value("ok"), QStringLiteral("yes")); // values survive the error
    hub.refresh(1);
    QVERIFY(settled(hub, 1));
    QCOMPARE(hub.sources()[1].status, QStringLiteral("The answer is larger than 32 MiB."));
    QVERIFY(hub.sources()[1].failed);
}

// Sources are addressed by index, but an answer belongs to the source that asked. When the list
// changes under an open request, the answer must not land in whatever source has moved to that
// index.
void TestDataHub::staleAnswers()
{
    FileServer server;
    server.answers.insert("/old", {"{\"from\":\"old\"}"});
    server.held.insert("/old");
    DataHub hub(nullptr);
    hub.sources() << source(DataKind::Json, server.url("/old"), "Old") << source(DataKind::Json, "x", "Next");
    hub.refresh(0);
    QVERIFY(QTest::qWaitFor([&] { return server.waiting.value("/old").size() == 1; }, 5000));
    hub.sources().removeAt(0); // "Next" moves to index 0 while the answer is under way
    // Created after the removal and before the release, so a signal counted here could only come
    // from the late answer.
    QSignalSpy changed(&hub, &DataHub::changed);
    server.release("/old");
    QTest::qWait(300);
    QVERIFY(hub.sources()[0].values.isEmpty());
    QVERIFY(hub.sources()[0].status.isEmpty());
    QCOMPARE(changed.size(), 0);
    hub.refresh(0); // no longer pending under the removed source's answer
    QCOMPARE(hub.sources()[0].failed, false);
}

void TestDataHub::readOuts()
{
    DataHub hub(nullptr);
    // Both sources are called News on purpose. In values() they share keys of the form name.key:
    // the later source wins for Title, while Only, which just the first one has, stays.
    DataSource a = source(DataKind::News, "x", "News");
    a.values = {{"Title", "first"}, {"Only", "a"}};
    a.ticker = true;
    for (int i = 0; i < 80; ++i)
        a.items << QStringLiteral("headline %1").arg(i);
    DataSource b = source(DataKind::Table, "x", "News");
    b.values = {{"Title", "second"}};
    b.ticker = true;
    for (int i = 0; i < 12; ++i)
        b.items << QStringLiteral("row %1").arg(i);
    DataSource off = b;
    off.name = "Off";
    off.on = false;
    hub.sources() << a << b << off;
    // A value set by hand keeps its key as given, with no source name put in front.
    hub.setValue("Live.en", "caption");
    const Values v = hub.values();
    QCOMPARE(v.value("News.Title"), QStringLiteral("second"));
    QCOMPARE(v.value("News.Only"), QStringLiteral("a"));
    QCOMPARE(v.value("Live.en"), QStringLiteral("caption"));
    const QStringList ticker = hub.tickerText().split('\n');
    QCOMPARE(ticker.size(), 20);
    QCOMPARE(ticker[14], QStringLiteral("headline 14"));
    QCOMPARE(ticker[15], QStringLiteral("row 0"));
    QVERIFY(!hub.tickerText().endsWith('\n'));
    // valuesJson() has one object per source name, so the sources need different names before both
    // can be read from it. Its list of items is cut too, at 50 of the 80.
    hub.sources()[0].name = "Feed";
    const QJsonObject json = hub.valuesJson();
    QCOMPARE(json.value("Feed").toObject().value("items").toArray().size(), 50);
    QCOMPARE(json.value("News").toObject().value("values").toObject().value("Title").toString(),
             QStringLiteral("second"));
    DataHub empty(nullptr);
    QCOMPARE(empty.tickerText(), QString());
}

// Stepping moves the chosen row of a table or rundown, rebuilds the values from the data already
// held and saves the row. A step that has nowhere to go because the table has no rows must neither
// signal nor save.
void TestDataHub::stepRow()
{
    MemorySettings settings;
    DataHub hub(&settings);
    hub.sources() << source(DataKind::Table, "x") << source(DataKind::Rundown, "x");
    hub.applyData(0, "Name,Score\n");
    QSignalSpy changed(&hub, &DataHub::changed);
    hub.stepRow(0, 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(settings.writes.value("data/sources"), 0);
    hub.applyData(0, "Name,Score\nA,1\nB,2\nC,3\n");
    // Five rows down from index 0 is held at the last index, 2. The Row value counts from 1 and so
    // reads 3. One write is recorded afterwards, so applyData did not save.
    hub.stepRow(0, 5);
    QCOMPARE(hub.sources()[0].row, 2);
    QCOMPARE(hub.sources()[0].values.value("Name"), QStringLiteral("C"));
    QCOMPARE(hub.sources()[0].values.value("Row"), QStringLiteral("3"));
    QCOMPARE(settings.writes.value("data/sources"), 1);
    hub.applyData(1, R"([{"slug":"one","title":"One"},{"slug":"two","title":"Two"}])");
    // A step up from the first story stays there, and Next still names the second.
    hub.stepRow(1, -1);
    QCOMPARE(hub.sources()[1].values.value("Next"), QStringLiteral("Two"));
    hub.stepRow(1, 1);
    QCOMPARE(hub.sources()[1].values.value("Title"), QStringLiteral("Two"));
    QCOMPARE(hub.sources()[1].values.value("Number"), QStringLiteral("2"));
    // The last story has no successor, so Next must be emptied; otherwise it would still announce
    // the story now running.
    QCOMPARE(hub.sources()[1].values.value("Next"), QString());
    QCOMPARE(hub.sources()[1].values.value("Stories"), QStringLiteral("2")); // other values stay
}

// The column called some lists values that must be present, not the full set; the number in the
// status covers the full set. The firstItems column is compared with the start of the item list
// and itemCount with its length.
void TestDataHub::conversions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<int>("row");
    QTest::addColumn<Values>("some");
    QTest::addColumn<QStringList>("firstItems");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QString>("status");

    // The value count pins down what a source produces. A feed gives Title, Headlines, Count and
    // Feed plus a numbered title and text for at most 20 items, so 25 items give 4 + 40 = 44
    // values and 12 give 4 + 24 = 28.
    const QString updated = QStringLiteral("Updated at 12:00:00, %1 value(s).");
    QTest::newRow("rss of 25") << int(DataKind::News) << rss(25) << "" << 0
                               << Values{{"Count", "25"},
                                         {"Feed", "Daily News"},
                                         {"Title20", "Story 20"},
                                         {"Text20", "Text 20"},
                                         {"Title", "Story 1"}}
                               << QStringList{"Story 1", "Story 2"} << 25 << updated.arg(44);
    // Headlines joins at most ten titles, so stories 11 and 12 are missing although both are
    // items.
    QTest::newRow("headlines") << int(DataKind::News) << rss(12) << "" << 0
                               << Values{{"Headlines",
                                          "Story 1  \u2022  Story 2  \u2022  Story 3  \u2022  Story 4  \u2022  "
                                          "Story 5  \u2022  Story 6  \u2022  Story 7  \u2022  Story 8  \u2022  "
                                          "Story 9  \u2022  Story 10"}}
                               << QStringList{} << 12 << updated.arg(28);
    // The title has no html type, so it is unescaped once and keeps its &amp;. The summary is read
    // as markup after that step, which removes the tags and the second layer of escapes. An entry
    // without a title is not counted.
    QTest::newRow("atom with escaped markup")
        << int(DataKind::News)
        << QByteArray(
               "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>A</title><entry><title>T &amp;amp; U</title>"
               "<summary>&lt;p&gt;Hot &amp;amp;\n  &lt;b&gt;new&lt;/b&gt; &amp;quot;x&amp;quot;&lt;/p&gt;</summary>"
               "</entry><entry><summary>no title</summary></entry></feed>")
        << "" << 0 << Values{{"Title1", "T &amp; U"}, {"Text1", "Hot & new \"x\""}, {"Count", "1"}}
        << QStringList{"T &amp; U"}
        << 1 << updated.arg(6);
    // The feed ends inside the fourth item. Complete items read before the error are kept, and the
    // source still counts as updated.
    QTest::newRow("feed breaks after three")
        << int(DataKind::News) << rss(3, "<item><title>bad</tit") << "" << 0 << Values{{"Count", "3"}}
        << QStringList{"Story 1"} << 3 << updated.arg(10);
    QTest::newRow("JSON fetched as a feed") << int(DataKind::News) << QByteArray("{\"a\":1}") << "" << 0 << Values{}
                                            << QStringList{} << 0 << "This is not a news feed.";
    // Mapping lines have the form name = path. Blank lines and lines without a name are skipped,
    // the first equals sign separates so that a path may contain one, and blanks around it are
    // optional. A path that leads nowhere still gives its name an empty value. Items come out
    // sorted by name, hence Clock before Odd.
    QTest::newRow("mapped JSON")
        << int(DataKind::Json) << QByteArray(R"({"data":{"rates":{"USD":1.0845}},"q":{"a=b":"eq"}})")
        << "Price = data.rates.USD\n\nClock = match.minute\n = x\nOdd = q.a=b\nPrice2=data.rates.USD" << 0
        << Values{{"Price", "1.0845"}, {"Clock", ""}, {"Odd", "eq"}} << QStringList{"Clock = ", "Odd = eq"} << 4
        << updated.arg(4);
    // Without a mapping the document is flattened. The value at deep.a.b.c lies too deep and is
    // left out, so four remain. Booleans turn into yes or no, and 3.0 is written as 3.
    QTest::newRow("flattened JSON") << int(
        DataKind::Json) << QByteArray(R"({"ok":true,"n":3.0,"list":[{"x":1},{"x":"b"}],"deep":{"a":{"b":{"c":1}}}})")
                                    << "" << 0
                                    << Values{{"list[0].x", "1"}, {"list[1].x", "b"}, {"n", "3"}, {"ok", "yes"}}
                                    << QStringList{"list[0].x = 1", "list[1].x = b", "n = 3", "ok = yes"} << 4
                                    << updated.arg(4);
    QTest::newRow("sports not JSON") << int(DataKind::Sports) << QByteArray("<html>") << "Home = a" << 0 << Values{}
                                     << QStringList{} << 0 << "Not readable as JSON: illegal value";
    // A header cell without a name becomes Column1. Of two columns with one name the later wins:
    // in the row of the Bears the first Score is 3, but the second cell is missing, so the value
    // is empty.
    QTest::newRow("csv with empty header cell")
        << int(DataKind::Table) << QByteArray(",Score,Score\nLions,1,2\nBears,3\n") << "" << 1
        << Values{{"Column1", "Bears"}, {"Score", ""}, {"Row", "2"}, {"Rows", "2"}}
        << QStringList{"Lions | 1 | 2", "Bears | 3"} << 2 << updated.arg(4);
    QTest::newRow("archive that is no workbook")
        << int(DataKind::Table) << QByteArray("PK\x03\x04 damaged or another program's", 39) << "" << 0 << Values{}
        << QStringList{} << 0 << "This is not a workbook the studio reads: save it as .xlsx, .ods or .csv.";
    // The table may have shrunk since the row was stored. Index 7 is held at the last of three
    // rows, index 2, shown as row 3.
    QTest::newRow("stored row past the end")
        << int(DataKind::Table) << QByteArray("N\na\nb\nc\n") << "" << 7 << Values{{"N", "c"}, {"Row", "3"}}
        << QStringList{"a"} << 3 << updated.arg(3);
    // With no rows the column names still give values, all empty, so whatever uses them finds the
    // keys. Row reads 1 while Rows reads 0.
    QTest::newRow("header only") << int(DataKind::Table) << QByteArray("N;M\n") << "" << 4
                                 << Values{{"N", ""}, {"Row", "1"}, {"Rows", "0"}} << QStringList{} << 0
                                 << updated.arg(4);
    // Inline tags in a body are read through and several bodies are joined with a blank. A story
    // without a title uses its slug, as the second item shows. The third story has an element
    // where plain text belongs in its duration and does not count, so Stories is 2.
    QTest::newRow("xml rundown")
        << int(DataKind::Rundown)
        << QByteArray("  <mos><roCreate><story><storySlug> Fire \n downtown</storySlug><storyNum>A1</storyNum>"
                      "<storyBody>First <b>part</b></storyBody><storyBody>second</storyBody><pi>Ann</pi>"
                      "<itemEdDur>95</itemEdDur></story><story><storySlug>Only slug</storySlug></story>"
                      "<story><storySlug>broken</storySlug><duration><x/></duration></story></roCreate></mos>")
        << "" << 0
        << Values{{"Slug", "Fire downtown"}, {"Title", "A1"}, {"Text", "First part second"}, {"Presenter", "Ann"},
                  {"Duration", "95"},        {"Number", "1"}, {"Next", "Only slug"},         {"Stories", "2"}}
        << QStringList{"Fire downtown \u2014 A1", "Only slug \u2014 Only slug"} << 2 << updated.arg(8);
    QTest::newRow("json rundown")
        << int(DataKind::Rundown) << QByteArray(R"({"stories":[{"slug":"lone","duration":95}]})") << "" << 0
        << Values{{"Title", "lone"}, {"Number", "1"}, {"Next", ""}, {"Stories", "1"}, {"Duration", "95"}}
        << QStringList{"lone \u2014 lone"} << 1 << updated.arg(8);
    // Column names match without regard to case, and the blank after text does no harm here. An
    // empty title cell stays empty, unlike the missing title in the JSON row, which falls back to
    // the slug.
    QTest::newRow("table rundown")
        << int(DataKind::Rundown) << QByteArray("SLUG,Title,text ,Presenter\ns1,,body,Bo\n") << "" << 0
        << Values{{"Slug", "s1"}, {"Title", ""}, {"Text", "body"}, {"Presenter", "Bo"}, {"Stories", "1"}}
        << QStringList{"s1 \u2014 "} << 1 << updated.arg(8);
    // No stories is a valid answer and not an error. The eight values are still there, and the
    // stored row 3 leaves Number empty.
    QTest::newRow("empty rundown") << int(DataKind::Rundown) << QByteArray("[]") << "" << 3
                                   << Values{{"Number", ""}, {"Stories", "0"}} << QStringList{} << 0 << updated.arg(8);
}

// Sends each body through a real fetch, so the status, the failed flag and the signal are checked
// along with the conversion.
void TestDataHub::conversions()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(QString, mapping);
    QFETCH(int, row);
    QFETCH(Values, some);
    QFETCH(QStringList, firstItems);
    QFETCH(int, itemCount);
    QFETCH(QString, status);
    FileServer server;
    server.answers.insert("/data", {body});
    auto clock = std::make_shared<ManualClock>(0, kNoon);
    DataHub hub(nullptr);
    hub.setClock(clock);
    DataSource s = source(kind, server.url("/data"));
    s.mapping = mapping;
    s.row = row;
    hub.sources() << s;
    QSignalSpy changed(&hub, &DataHub::changed);
    hub.refresh(0);
    QVERIFY(settled(hub, 0));
    const DataSource &got = hub.sources()[0];
    QCOMPARE(got.status, status);
    QCOMPARE(got.failed, !status.startsWith("Updated"));
    // Exactly one signal for a refresh, on success as on failure; a second would make listeners
    // redraw for nothing.
    QCOMPARE(changed.size(), 1);
    for (auto it = some.cbegin(); it != some.cend(); ++it)
        QVERIFY2(got.values.contains(it.key()) && got.values.value(it.key()) == it.value(),
                 qPrintable(it.key() + " = " + got.values.value(it.key(), "<none>")));
    QCOMPARE(got.items.size(), itemCount);
    QCOMPARE(got.items.mid(0, firstItems.size()), firstItems);
}

void TestDataHub::deepMarkup_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("item");
    // With 600000 levels, code that calls itself once per level would run out of stack and crash
    // instead of failing one check.
    const QByteArray deep = QByteArray("<b>").repeated(600000) + "Deep" + QByteArray("</b>").repeated(600000);
    QTest::newRow("feed title") << int(DataKind::News)
                                << QByteArray("<rss><channel><item><title>" + deep + "</title></item></channel></rss>")
                                << "Deep";
    // Escaped markup becomes HTML nested as deep once the feed is read.
    const QByteArray escaped =
        QByteArray("&lt;b&gt;").repeated(600000) + "Deep" + QByteArray("&lt;/b&gt;").repeated(600000);
    // The html type is what makes the title count as markup. The XML itself is flat here, so this
    // row reaches the markup reader, while the first one loads the XML reader.
    QTest::newRow("feed title of escaped markup")
        << int(DataKind::News)
        << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title type=\"html\">" + escaped
                      + "</title></entry></feed>")
        << "Deep";
    QTest::newRow("rundown slug") << int(DataKind::Rundown)
                                  << QByteArray("<mos><roCreate><story><storySlug>" + deep
                                                + "</storySlug></story></roCreate></mos>")
                                  << "Deep \u2014 Deep";
}

void TestDataHub::deepMarkup()
{
    // Markup nested far too deep for any recursion is read as its words.
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(QString, item);
    DataSource s;
    s.kind = kind;
    // Called without a hub or server, as only the conversion matters here.
    convertData(s, body);
    // value(0) gives an empty text if there is no item, so a failed conversion shows as a mismatch
    // and not as an index error.
    QCOMPARE(s.items.value(0), item);
}

void TestDataHub::feedTitles_data()
{
    // Expected values: the element text as an XML reader gives it, white space
    // collapsed; only Atom's "html" titles are read as markup.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QByteArray atom = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>F</title><entry>";
    const QByteArray media = "<rss xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>F</title><item>";
    QTest::newRow("rss cdata with a literal <")
        << QByteArray("<rss><channel><title>F</title><item><title><![CDATA[Fish & chips <cheap> today]]></title>"
                      "</item></channel></rss>")
        << "F" << "Fish & chips <cheap> today" << "";
    // In RSS the title is plain text, so a sign such as <3 survives, while the description is read
    // as markup and loses its paragraph tags.
    QTest::newRow("rss entities")
        << QByteArray("<rss><channel><title>Tom &amp; Jerry</title><item><title>Tom &amp; Jerry &#8212; &lt;3 "
                      "hearts</title><description>&lt;p&gt;A &amp;amp; B&lt;/p&gt;</description></item></channel></rss>")
        << "Tom & Jerry" << "Tom & Jerry \u2014 <3 hearts" << "A & B";
    QTest::newRow("rss comparison signs")
        << QByteArray("<rss><channel><item><title>AT&amp;T 5 &lt; 6 &gt; 4</title></item></channel></rss>") << ""
        << "AT&T 5 < 6 > 4" << "";
    // This and the next row differ in the type attribute: as text the tag is part of the words, as
    // html it is removed.
    QTest::newRow("atom text title") << atom + "<title type=\"text\">Use the &lt;video&gt; element</title></entry></feed>"
                                     << "F" << "Use the <video> element" << "";
    QTest::newRow("atom html title")
        << atom + "<title type=\"html\">&lt;b&gt;Bold&lt;/b&gt; &amp;amp; more</title></entry></feed>" << "F"
        << "Bold & more" << "";
    QTest::newRow("atom xhtml title")
        << atom + "<title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">A &lt; <b>B</b></div></title>"
                  "</entry></feed>"
        << "F" << "A < B" << "";
    // The local name is title in both elements, so only the namespace tells the clip's title from
    // the item's own.
    QTest::newRow("media title beside the item's")
        << media + "<title>Real headline</title><media:title>Clip title</media:title></item></channel></rss>" << "F"
        << "Real headline" << "";
    QTest::newRow("media content title")
        << media + "<title>Real headline</title><media:content url=\"http://x.example/a.mp4\">"
                   "<media:title>Clip title</media:title></media:content></item></channel></rss>"
        << "F" << "Real headline" << "";
    // The source element describes the feed an entry was taken from. Its title lies one level
    // deeper and must replace neither the entry's title nor the feed's.
    QTest::newRow("atom source title")
        << atom + "<title>Own entry</title><source><title>Other Site Feed</title></source></entry></feed>" << "F"
        << "Own entry" << "";
    // In RSS 1.0 the items stand beside the channel and not inside it, so a reader that looks only
    // within the channel would find none.
    QTest::newRow("rss 1.0 in its default namespace")
        << QByteArray("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                      "xmlns=\"http://purl.org/rss/1.0/\"><channel><title>R</title></channel><item><title>One"
                      "</title></item></rdf:RDF>")
        << "R" << "One" << "";
}

void TestDataHub::feedTitles()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, feed);
    QFETCH(QString, title);
    QFETCH(QString, text);
    DataSource s;
    s.kind = DataKind::News;
    convertData(s, body);
    QCOMPARE(s.values.value("Feed"), feed);
    // Compares the whole list, so a stray second title would fail as well.
    QCOMPARE(s.items, QStringList{title});
    QCOMPARE(s.values.value("Headlines"), title);
    QCOMPARE(s.values.value("Text1"), text);
}

// Paths accept an index in brackets or between dots, and the dot after a bracket may be missing.
// Steps that lead nowhere, such as an index past the end or a name below a number, give an empty
// text, just like null or an object.
void TestDataHub::jsonHelpers_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    const QByteArray doc =
        R"({"items":[{"title":"a"},{"title":"b","n":-2.0}],"pi":3.14159265,"big":1e21,"f":false,"z":null})";
    QTest::newRow("bracket") << doc << "items[0].title"
                             << "a";
    QTest::newRow("dotted index") << doc << "items.0.title"
                                  << "a";
    QTest::newRow("glued") << doc << "items[0]title"
                           << "a";
    QTest::newRow("negative whole") << doc << "items[1].n"
                                    << "-2";
    // Numbers are written with eight significant digits, so 3.14159265 is rounded to 3.1415927.
    QTest::newRow("eight digits") << doc << "pi"
                                  << "3.1415927";
    QTest::newRow("exponent") << doc << "big"
                              << "1e+21";
    QTest::newRow("false") << doc << "f"
                           << "no";
    QTest::newRow("null") << doc << "z"
                          << "";
    QTest::newRow("object") << doc << "items[1]"
                            << "";
    QTest::newRow("past the end") << doc << "items[5].title"
                                  << "";
    QTest::newRow("through a scalar") << doc << "pi.x"
                                      << "";
    QTest::newRow("root array") << QByteArray(R"([{"name":"x"},{"name":"y"}])") << "[1].name"
                                << "y";
}

void TestDataHub::jsonHelpers()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    QFETCH(QString, text);
    const QJsonDocument d = QJsonDocument::fromJson(document);
    // A path may start with an index, so an array at the root has to be passed on as an array.
    const QJsonValue root = d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
    QCOMPARE(jsonValueText(jsonPathValue(root, path)), text);
    QCOMPARE(jsonValueText(QJsonValue(2.5)), QStringLiteral("2.5"));
    // The name is compared without regard to case but not trimmed, so the blank after text
    // prevents a match. The next line has the column but a row that is too short; both give an
    // empty text.
    QCOMPARE(cellByHeader({"Slug", "text "}, {"s", "t"}, "TEXT"), QString());
    QCOMPARE(cellByHeader({"Slug", "text"}, {"s"}, "text"), QString());
    QCOMPARE(cellByHeader({"Slug", "text"}, {"s", "t"}, "SLUG"), QStringLiteral("s"));

    QJsonArray fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.append(QJsonObject{{"v", i}});
    Values fields;
    flattenJson(fifteen, QString(), fields, 0);
    // Only the first ten elements of an array are read, so the last key is [9].v.
    QCOMPARE(fields.size(), 10);
    QCOMPARE(fields.value("[9].v"), QStringLiteral("9"));
    QJsonObject wide;
    for (int i = 0; i < 300; ++i)
        wide.insert(QStringLiteral("k%1").arg(i, 3, 10, QChar('0')), i + 1);
    fields.clear();
    flattenJson(wide, QString(), fields, 0);
    // Flattening a very large document stops early: 300 members leave 201 fields.
    QCOMPARE(fields.size(), 201);
    fields.clear();
    flattenJson(QJsonValue(5), QString(), fields, 0);
    // A lone value at the root has no name to be stored under, so it yields nothing.
    QVERIFY(fields.isEmpty());
}

// Follows a weather source from the settings to its values, then through two kinds of failure.
// Reading the forecast itself is covered in weatherReading.
void TestDataHub::weatherThroughTheHub()
{
    FileServer server;
    const QString path = QStringLiteral("/weatherapi/locationforecast/2.0/compact");
    const QDateTime now = kNoon;
    // Fractions are chosen so that rounding shows: 7.4 becomes 7 and 61.5 becomes 62. The wind
    // comes in metres per second, and 3.4 × 3.6 = 12.24 km/h is shown as 12.
    QJsonArray points{point(now, 7.4, "cloudy", 3.4, 61.5)};
    for (int h = 1; h < 60; ++h)
        points.append(point(now.addSecs(h * 3600), 7 + (h % 5), h % 2 ? "rain" : "clearsky_night"));
    server.answers.insert(path, {forecast(points)});
    MemorySettings settings;
    settings.values.insert("audience/services", QStringLiteral("{\"weather\":\"%1\"}").arg(server.url("")));
    settings.values.insert("data/contact", "weather-desk.example");
    auto clock = std::make_shared<ManualClock>(0, now);
    DataHub hub(&settings);
    hub.setClock(clock);
    DataSource s = source(DataKind::Weather, QString(), "Town");
    s.lat = 40.179;
    s.lon = 44.5;
    hub.sources() << s;
    hub.refresh(0);
    QVERIFY(settled(hub, 0));
    QCOMPARE(server.heads.size(), 1);
    // Coordinates are sent with exactly four decimals, so 40.179 becomes 40.1790 and 44.5 becomes
    // 44.5000.
    QVERIFY(server.heads[0].startsWith("GET " + path + "?lat=40.1790&lon=44.5000 HTTP/1.1"));
    // The contact from the settings ends the User-Agent. The comparison ignores case because HTTP
    // header names may be sent in lower case.
    QVERIFY(server.heads[0].contains("User-Agent: JORV-Tremola/0.1.200 weather-desk.example", Qt::CaseInsensitive));
    const DataSource &got = hub.sources()[0];
    QCOMPARE(got.values.size(), 21);
    QCOMPARE(got.status, QStringLiteral("Updated at 12:00:00, 21 value(s)."));
    QCOMPARE(got.values.value("Wind"), QStringLiteral("12"));
    QCOMPARE(got.values.value("Temperature"), QStringLiteral("7"));
    QCOMPARE(got.values.value("Humidity"), QStringLiteral("62"));
    QCOMPARE(got.values.value("Sky"), QStringLiteral("Cloudy"));
    QCOMPARE(got.items, QStringList{"7 °C, Cloudy"});
    QVERIFY(!got.failed);

    // Valid JSON without a time series. The source fails with its own text, but the values of the
    // last good answer stay, as the wind of 12 shows.
    server.answers.insert(path, {"{\"properties\":{}}"});
    hub.refresh(0);
    QVERIFY(settled(hub, 0));
    QCOMPARE(hub.sources()[0].status, QStringLiteral("The weather service sent nothing for this place."));
    QVERIFY(hub.sources()[0].failed);
    QCOMPARE(hub.sources()[0].values.value("Wind"), QStringLiteral("12"));
    // Without an entry the server answers 404, which must read as a service not reached. The
    // status must not give away the coordinates of the place.
    server.answers.remove(path);
    hub.refresh(0);
    QVERIFY(settled(hub, 0));
    QVERIFY(hub.sources()[0].status.startsWith("The weather service was not reached: "));
    QVERIFY(!hub.sources()[0].status.contains("lat="));
}

// Feeds small hand-made series to readWeather, so the point behind each number can be worked out.
// It covers a request before noon, one just after a part of the day began, one shortly before
// midnight, and an unreadable body.
void TestDataHub::weatherReading()
{
    const QDate today(2026, 1, 1);
    // Day 0 is today and day 1 tomorrow, with the times in UTC.
    auto at = [today](int day, int hour, int minute = 0) {
        return QDateTime(today.addDays(day), QTime(hour, minute), QTimeZone::utc());
    };
    // The first point is "now"; today's later points are all colder, so High is the temperature.
    QJsonArray points{point(at(0, 11), 10, "fair_day"), point(at(0, 14), 4, "rain"),   point(at(0, 20), 2.5, "snow"),
                      point(at(1, 9), -2.5, "fog"),     point(at(1, 13), 3, "cloudy"), point(at(1, 14), 6, "rain"),
                      point(at(1, 20), 1, "")};
    WeatherBoard::City city;
    QVERIFY(readWeather(forecast(points), at(0, 11, 30), &city));
    QCOMPARE(city.temperature, 10);
    QCOMPARE(city.high, 10);
    QCOMPARE(city.low, 3);                   // 2.5 rounds away from zero
    QCOMPARE(city.parts[0].temperature, -3); // asked at 11:30: tomorrow's 9 o'clock
    QCOMPARE(city.parts[0].condition, 7);
    QCOMPARE(city.parts[1].temperature, 4);
    QCOMPARE(city.parts[2].condition, 6);
    QCOMPARE(city.forecast[0].condition, 2); // the point nearest 13 o'clock
    // High and low of a coming day span its points: -2.5, 3, 6 and 1 give 6 and, rounded, -3.
    QCOMPARE(city.forecast[0].high, 6);
    QCOMPARE(city.forecast[0].low, -3);
    // The series ends tomorrow, so the remaining four days keep condition 1 and temperatures of 0.
    for (int d = 1; d < 5; ++d) {
        QCOMPARE(city.forecast[size_t(d)].condition, 1);
        QCOMPARE(city.forecast[size_t(d)].high, 0);
        QCOMPARE(city.forecast[size_t(d)].low, 0);
    }
    WeatherBoard::City early;
    // The points are out of order on purpose. The first in the list counts as the present one,
    // although its time of 10:00 is later than the moment asked, and the point of 9:00 must still
    // be found for the morning.
    QJsonArray morning{point(at(0, 10), 1, "clearsky_day"), point(at(0, 9), 5, "rain"), point(at(1, 9), 9, "fog")};
    QVERIFY(readWeather(forecast(morning), at(0, 9, 40), &early));
    QCOMPARE(early.parts[0].temperature, 5); // today's 9 o'clock, not earlier than an hour ago
    QCOMPARE(early.high, 5);
    QCOMPARE(early.low, 1); // the first point is the coldest of today
    QCOMPARE(early.condition, 0);
    // No point of today or tomorrow fits the second part of the day, so its temperature stays 0.
    QCOMPARE(early.parts[1].temperature, 0);
    WeatherBoard::City late;
    // The point at midnight belongs to tomorrow. Its 8 degrees must not raise the high of today,
    // which stays at 4.
    QVERIFY(readWeather(forecast({point(at(0, 23), 4, "clearsky_night"), point(at(1, 0), 8, "fair")}), at(0, 23, 10),
                        &late));
    QCOMPARE(late.high, 4);
    QCOMPARE(late.low, 4);
    QCOMPARE(late.condition, 9);
    WeatherBoard::City none;
    QVERIFY(!readWeather("not json", at(0, 12), &none));
    // The base address ends in a slash, and the result must not contain two in a row.
    QCOMPARE(weatherAddress("https://weather.example/", 40.1792, 44.4991),
             QStringLiteral("https://weather.example/weatherapi/locationforecast/2.0/compact?lat=40.1792&lon=44.4991"));
}

// The day or night suffix matters for a clear sky only: clearsky_night gives 9, while fair gives 1
// in both forms. Thunder comes before sleet, and snow before showers. Codes are compared with
// their case, so an unknown spelling falls back to 1, as the empty code does.
void TestDataHub::weatherSymbols_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("condition");
    QTest::newRow("clear day") << "clearsky_day" << 0;
    QTest::newRow("clear night") << "clearsky_night" << 9;
    QTest::newRow("fair night") << "fair_night" << 1;
    QTest::newRow("fair day") << "fair_day" << 1;
    QTest::newRow("partly") << "partlycloudy_night" << 1;
    QTest::newRow("cloudy") << "cloudy" << 2;
    QTest::newRow("fog suffix") << "fog_day" << 7;
    QTest::newRow("rain") << "heavyrain" << 3;
    QTest::newRow("rain showers") << "lightrainshowers_day" << 4;
    QTest::newRow("sleet thunder") << "sleetandthunder" << 5;
    QTest::newRow("snow") << "heavysnowshowers_night" << 6;
    QTest::newRow("case matters") << "Cloudy" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestDataHub::weatherSymbols()
{
    QFETCH(QString, code);
    QFETCH(int, condition);
    QCOMPARE(weatherFromSymbol(code), condition);
}

// A place is either two numbers, split by a comma or semicolon, or a built-in name in one of
// several scripts. Numbers are not checked against the range of real coordinates. A name followed
// by a country matches neither form.
void TestDataHub::places_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::newRow("pair") << " 40.5 , 44.25 " << true << 40.5 << 44.25;
    QTest::newRow("semicolon, negative") << "-33.9;-118.2437" << true << -33.9 << -118.2437;
    QTest::newRow("out of range kept") << "123,456" << true << 123.0 << 456.0;
    QTest::newRow("lower case") << "gyumri" << true << 40.7894 << 43.8475;
    QTest::newRow("armenian") << "Երևան" << true << 40.1792 << 44.4991;
    QTest::newRow("cyrillic") << "лос-анджелес" << true << 34.0522 << -118.2437;
    QTest::newRow("two words") << "saint petersburg" << true << 59.9343 << 30.3351;
    QTest::newRow("with country") << "Paris, France" << false << 1.0 << 2.0;
    QTest::newRow("unknown") << "Atlantis" << false << 1.0 << 2.0;
}

void TestDataHub::places()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, lat);
    QFETCH(double, lon);
    // These start values are also the expected ones in the two rows that fail, so parsePlace must
    // leave its outputs alone when it returns false.
    double la = 1.0;
    double lo = 2.0;
    QCOMPARE(parsePlace(text, la, lo), ok);
    QCOMPARE(la, lat);
    QCOMPARE(lo, lon);
    // Pins the size of the built-in list, so adding or losing a name has to be matched here.
    QCOMPARE(builtInPlaceNames(), 70);
}

QTEST_MAIN(TestDataHub)
#include "tst_datahub.moc"
