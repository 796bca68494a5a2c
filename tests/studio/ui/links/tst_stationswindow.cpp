// The director's stations window over a real server: stations join over TCP
// from 127.0.0.x, the table follows them on the server's clock, locks and
// talk lines go both ways, and names from the network stay plain text.
#include "studio/control/remoteserver.h"
#include "studio/ui/links/stationswindow.h"
#include "studio/model/studioclock.h"
#include "tests/support/httppeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QByteArray kPin = QByteArrayLiteral("135790");

// Joins a real RemoteServer and the window that shows it. Stations come in as HTTP requests over
// local sockets, while their age is counted on the manual clock, so a test can make a station go
// quiet without waiting.
struct Desk
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(5000000);
    RemoteServer server;
    // Declared after the server it points to, so it is destroyed before it.
    std::unique_ptr<StationsWindow> window;
    Desk(bool listen = true)
    {
        server.setClock(clock);
        server.setPin(QString::fromLatin1(kPin));
        server.stateProvider = [] { return QJsonObject{{QStringLiteral("app"), QStringLiteral("JORV Tremola")}}; };
        server.actionHandler = [](const QString &, const QJsonObject &) { return QString(); };
        // Port 0 lets the system choose a free port, and join() asks the server which one it got.
        // Without listening the window shows its hint for a page that is off.
        if (listen)
            server.listen(0);
        window = std::make_unique<StationsWindow>(&server);
    }
    // One state request of a station from a source address.
    testsupport::HttpReply join(const QByteArray &station, const QString &from = QStringLiteral("127.0.0.1"))
    {
        // The source address is part of a station's identity, so different 127.0.0.x addresses
        // stand for different computers.
        testsupport::HttpPeer peer(quint16(server.port()), from);
        // The station header is a percent-encoded name, a bar and a role: "Sound%20desk|sound"
        // becomes the name "Sound desk" with the role sound.
        return peer.ask("GET /api/state HTTP/1.1\r\nHost: x\r\nx-jorv-pin: " + kPin + "\r\nx-jorv-station: " + station
                        + "\r\n\r\n");
    }
    QTableWidget *table() const { return window->findChild<QTableWidget *>(QStringLiteral("stationsTable")); }
    QString cell(int row, int column) const
    {
        // A cell without an item reads as empty text, which the empty table relies on. colour()
        // has no such check and is only for cells that are filled.
        const QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    QColor colour(int row, int column) const { return table()->item(row, column)->foreground().color(); }
    QLineEdit *line() const { return window->findChild<QLineEdit *>(QStringLiteral("stationsLine")); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(QLatin1String(name)); }
    QStringList talk() const { return window->talkLines(); }
};

// A talk line without its "HH:mm:ss  " time.
QString untimed(const QString &line)
{
    // Eight characters of time and two spaces make 10. A shorter line gives an empty string.
    return line.mid(10);
}

} // namespace

class TestStationsWindow : public QObject
{
    Q_OBJECT
private slots:
    void hintFollowsTheServer();
    void emptyTable();
    void heard_data();
    void heard();
    void lockAndSelection();
    void talk_data();
    void talk();
    void linesFromStations();
    void floodOfNewStations();
};

void TestStationsWindow::hintFollowsTheServer()
{
    Desk d(false);
    const auto *hint = d.window->findChild<QLabel *>(QStringLiteral("stationsHint"));
    QVERIFY(hint->text().startsWith(QStringLiteral("The network page is off.")));
    QCOMPARE(hint->styleSheet(), QStringLiteral("color: #f5a623;"));
    QCOMPARE(hint->textFormat(), Qt::PlainText);
    QVERIFY(d.server.listen(0));
    // The hint is worked out again on a refresh, so the test asks for one after the server has
    // started.
    d.window->refresh();
    QVERIFY(hint->text().startsWith(QStringLiteral("On another computer or tablet on this network open ")));
    // An empty style sheet means the warning colour is gone and the label has its normal look
    // again.
    QCOMPARE(hint->styleSheet(), QString());
    QVERIFY(d.window->findChild<QPushButton *>() != nullptr);
    QCOMPARE(d.window->windowTitle(), QStringLiteral("Stations"));
}

void TestStationsWindow::emptyTable()
{
    Desk d;
    // The single row carries the notice and is not a station, so the selected id must stay empty
    // although the table has a row.
    QCOMPARE(d.table()->rowCount(), 1);
    QCOMPARE(d.cell(0, 0), QStringLiteral("No station has joined yet."));
    QCOMPARE(d.cell(0, 4), QString());
    QCOMPARE(d.window->selectedStationId(), QString());
}

void TestStationsWindow::heard_data()
{
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<bool>("green");
    QTest::newRow("just now") << qint64(0) << "now" << true;
    // The limit lies at 6000 ms: one millisecond less still counts as now.
    QTest::newRow("5999 ms") << qint64(5999) << "now" << true;
    QTest::newRow("6000 ms") << qint64(6000) << "6 s ago" << false;
    // Whole seconds, cut off and not rounded: 61500 ms gives 61. There is no change to minutes.
    QTest::newRow("a minute") << qint64(61500) << "61 s ago" << false;
}

void TestStationsWindow::heard()
{
    QFETCH(qint64, ageMs);
    QFETCH(QString, heard);
    QFETCH(bool, green);
    Desk d;
    QCOMPARE(d.join("Sound%20desk|sound").status, 200);
    d.clock->advance(ageMs);
    d.window->refresh();
    QCOMPARE(d.cell(0, 0), QStringLiteral("Sound desk"));
    QCOMPARE(d.cell(0, 1), QStringLiteral("Sound"));
    QCOMPARE(d.cell(0, 2), QStringLiteral("127.0.0.1"));
    QCOMPARE(d.cell(0, 3), heard);
    // Green marks a station that is heard now, and only in its name cell.
    QCOMPARE(d.colour(0, 0) == QColor(0x14, 0xc8, 0x5a), green);
    // While the station is heard its role cell has another colour than its name. Once it is quiet
    // both share the muted one, so the comparison turns round.
    QCOMPARE(d.colour(0, 1) == d.colour(0, 0), !green); // muted throughout once quiet
}

void TestStationsWindow::lockAndSelection()
{
    Desk d;
    d.join("Cam|camera");
    d.join("Graphics|graphics", QStringLiteral("127.0.0.2"));
    d.window->refresh();
    QCOMPARE(d.cell(0, 0), QStringLiteral("Cam"));
    d.table()->selectRow(1);
    // The id is the address, a slash and the name, so the same name from two addresses makes two
    // stations.
    QCOMPARE(d.window->selectedStationId(), QStringLiteral("127.0.0.2/Graphics"));
    QCOMPARE(d.button("stationsLock")->text(), QStringLiteral("Lock station"));
    d.button("stationsLock")->click();
    // Checked on the server and then in the table. Neither needs a refresh() from the test after
    // the click.
    QCOMPARE(d.server.stations().at(1).locked, true);
    QCOMPARE(d.cell(1, 0), QStringLiteral("Graphics  (locked)"));
    QCOMPARE(d.button("stationsLock")->text(), QStringLiteral("Unlock station"));
    QVERIFY(d.colour(1, 0) != QColor(0x14, 0xc8, 0x5a)); // a locked station is muted
    // A station that sorts before it joins: the selection follows the station, not the row.
    d.join("Audio|sound", QStringLiteral("127.0.0.3"));
    // No refresh() was called: the table has to follow the server by itself. The rows are now
    // Audio, Cam and Graphics.
    QCOMPARE(d.cell(0, 0), QStringLiteral("Audio"));
    QCOMPARE(d.window->selectedStationId(), QStringLiteral("127.0.0.2/Graphics"));
    // Graphics moved from row 1 to row 2. The current row is checked first, so that first() is not
    // called on an empty selection.
    QCOMPARE(d.table()->currentRow() >= 0 ? d.table()->selectedItems().first()->row() : -1, 2);
    d.button("stationsLock")->click();
    QCOMPARE(d.server.stations().at(2).locked, false);
    QCOMPARE(d.button("stationsLock")->text(), QStringLiteral("Lock station"));
}

void TestStationsWindow::talk_data()
{
    QTest::addColumn<int>("selectRow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how"); // "return", "send" or "all"
    // One message for each station, in the order Cam, Sound. An empty one means that station was
    // sent nothing.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("logged");
    // Return falls back to all stations when none is chosen, and the text is trimmed before it is
    // sent and logged.
    QTest::newRow("return with none chosen") << -1 << " Go in 10 "
                                             << "return" << QStringList{"Go in 10", "Go in 10"} << "→ all: Go in 10";
    QTest::newRow("return to the chosen") << 1 << "Ready?"
                                          << "return" << QStringList{"", "Ready?"} << "→ Sound: Ready?";
    QTest::newRow("send to the chosen") << 0 << "Wide"
                                        << "send" << QStringList{"Wide", ""} << "→ Cam: Wide";
    // Unlike Return, the send button does nothing without a chosen station.
    QTest::newRow("send with none chosen") << -1 << "Wide"
                                           << "send" << QStringList{"", ""} << QString();
    // A chosen station makes no difference to this button.
    QTest::newRow("send to all") << 1 << "Break"
                                 << "all" << QStringList{"Break", "Break"} << "→ all: Break";
    QTest::newRow("blank") << -1 << "   "
                           << "all" << QStringList{"", ""} << QString();
}

void TestStationsWindow::talk()
{
    QFETCH(int, selectRow);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QStringList, messages);
    QFETCH(QString, logged);
    Desk d;
    d.join("Cam|camera");
    d.join("Sound|sound");
    d.window->refresh();
    if (selectRow >= 0)
        d.table()->selectRow(selectRow);
    d.line()->setText(typed);
    if (how == "return")
        QTest::keyClick(d.line(), Qt::Key_Return);
    else
        d.button(how == "send" ? "stationsSend" : "stationsSendAll")->click();
    QStringList got;
    for (const RemoteStation &s : d.server.stations())
        got << s.message;
    QCOMPARE(got, messages);
    if (logged.isEmpty()) {
        QVERIFY(d.talk().isEmpty());
        QCOMPARE(d.line()->text(), typed); // nothing sent: the line stays
    } else {
        // value(0) gives an empty string when nothing was logged, so the comparison fails and the
        // test does not run past the end of the list.
        QCOMPARE(untimed(d.talk().value(0)), logged);
        QCOMPARE(d.line()->text(), QString());
    }
}

void TestStationsWindow::linesFromStations()
{
    Desk d;
    QSignalSpy spoke(d.window.get(), &StationsWindow::stationSpoke);
    testsupport::HttpPeer peer(quint16(d.server.port()));
    const QByteArray body = R"({"action":"say","text":"<b>READY</b>"})";
    // The encoded name decodes to "<i>Ann</i>", so both the name and the text carry markup. The
    // length is counted from the body, so the body can be changed freely.
    QCOMPARE(peer.ask("POST /api/action HTTP/1.1\r\nHost: x\r\nx-jorv-pin: " + kPin
                      + "\r\nx-jorv-station: %3Ci%3EAnn%3C%2Fi%3E|graphics\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body)
                 .status,
             200);
    QCOMPARE(untimed(d.talk().value(0)), QStringLiteral("<i>Ann</i> (Graphics and CG): <b>READY</b>"));
    QCOMPARE(d.window->findChild<QListWidget *>(QStringLiteral("stationsTalk"))->item(0)->foreground().color(),
             QColor(0xf5, 0xa6, 0x23));
    QCOMPARE(spoke.size(), 1);
    // The signal carries the line without the time that the talk list puts before it.
    QCOMPARE(spoke.at(0).at(0).toString(), QStringLiteral("<i>Ann</i> (Graphics and CG): <b>READY</b>"));
    d.window->refresh();
    // Table cells are text items: the name shows its characters, no markup.
    QCOMPARE(d.cell(0, 0), QStringLiteral("<i>Ann</i>"));
    QVERIFY(d.table()->cellWidget(0, 0) == nullptr);
    // A role the window has no name for is shown as it came.
    QCOMPARE(stationRoleName(QStringLiteral("juggler")), QStringLiteral("juggler"));
}

void TestStationsWindow::floodOfNewStations()
{
    Desk d;
    d.window->show();
    QVERIFY(d.join("Desk|sound").status == 200);
    // Requests that each name a new station, from several addresses, with
    // the desk heard now and then as a real station is.
    for (int i = 0; i < 200; ++i) {
        // 200 steps of 10 ms make 2 seconds on the server's clock, so all these stations are still
        // within the 6 seconds that count as now.
        d.clock->advance(10);
        const QString from = QStringLiteral("127.0.2.%1").arg(1 + i % 20);
        QCOMPARE(d.join("flood" + QByteArray::number(i) + "|director", from).status, 200);
        if (i % 20 == 0)
            QCOMPARE(d.join("Desk|sound").status, 200);
    }
    const QList<RemoteStation> kept = d.server.stations();
    QCOMPARE(kept.size(), 64); // the server keeps at most this many
    // Desk joined first and is heard again at every twentieth request. Two hundred newcomers must
    // not push it out.
    QVERIFY(std::any_of(kept.cbegin(), kept.cend(), [](const RemoteStation &s) { return s.name == "Desk"; }));
    QHash<QString, int> perAddress;
    for (const RemoteStation &s : kept)
        ++perAddress[s.address];
    // Twenty addresses with 8 stations each would be 160, so the limit of 64 in all does not by
    // itself prove the limit for one address.
    for (int count : std::as_const(perAddress))
        QVERIFY(count <= 8);
    // However many changes come together, the table is filled once for them
    // (hidden, the window does not fill it once a second by itself).
    d.window->hide();
    // Lets fills still waiting from the flood run first, so they are not counted below.
    QCoreApplication::processEvents();
    d.window->refresh();
    const int before = d.window->refreshCount();
    // All 1000 signals come without a return to the event loop, so the window can only answer them
    // afterwards, with one fill.
    for (int i = 0; i < 1000; ++i)
        emit d.server.stationsChanged();
    QTRY_COMPARE(d.window->refreshCount(), before + 1);
    QCoreApplication::processEvents();
    // Another turn of the event loop must not bring a second, late fill.
    QCOMPARE(d.window->refreshCount(), before + 1);
    QCOMPARE(d.table()->rowCount(), 64);
    d.window->show();
    // Changes in turns of their own, as requests come: a few fills a second.
    constexpr int kChanges = 2000;
    int sent = 0;
    QElapsedTimer took;
    took.start();
    // The function refers to itself and to sent, so both must live until the last call. The wait
    // below sees to that: once sent reaches kChanges nothing more is scheduled.
    std::function<void()> next = [&] {
        emit d.server.stationsChanged();
        if (++sent < kChanges)
            QTimer::singleShot(0, d.window.get(), next);
    };
    const int beforeFlood = d.window->refreshCount();
    QTimer::singleShot(0, d.window.get(), next);
    QTRY_COMPARE_WITH_TIMEOUT(sent, kChanges, 60000);
    // Rounded up to a started second, so 2300 ms counts as 3 and a short run still has a share of
    // fills.
    const qint64 seconds = took.elapsed() / 1000 + 1;
    // For 3 seconds the limit is three times kRefreshesPerSecond + 1, and one more for a fill at
    // the edge. One fill for each change would come to 2000.
    const int fills = d.window->refreshCount() - beforeFlood;
    // Those the changes asked for, and the window's own once a second.
    QVERIFY2(fills <= seconds * (StationsWindow::kRefreshesPerSecond + 1) + 1, qPrintable(QString::number(fills)));
}

QTEST_MAIN(TestStationsWindow)
#include "tst_stationswindow.moc"
