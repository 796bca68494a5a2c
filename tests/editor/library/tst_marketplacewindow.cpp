#include "editor/library/myeffects.h"
#include "editor/library/effectpack.h"
#include "editor/library/marketplacewindow.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace editor;

namespace {

int indexOf(const MarketplaceWindow &w, const QString &id)
{
    for (int i = 0; i < w.entries().size(); ++i) {
        if (w.entries()[i].id == id)
            return i;
    }
    return -1;
}

int topEntriesFor(const MarketplaceWindow &w, int program)
{
    int n = 0;
    for (const CatalogueEntry &e : w.entries())
        n += e.folder.isEmpty() && (catalogueEntryPrograms(e) & program) ? 1 : 0;
    return n;
}

// A web server on this computer that answers each request only after a pause,
// so a fetch that held up the window's events would be seen.
class SlowServer : public QTcpServer
{
public:
    QHash<QByteArray, QByteArray> files; // "/catalog.json" -> body
    int delayMs = 300;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            const QByteArray path = request.split(' ').value(1);
            QTimer::singleShot(delayMs, socket, [this, socket, path] {
                const bool found = files.contains(path);
                const QByteArray body = files.value(path);
                socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                              QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
    }
};

} // namespace

class TestMarketplaceWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void currentFollowsTheWindow();
    void tabsAndOpening();
    void installOnceThenSaysSo();
    void unreadableCatalogue();
    void fetchingKeepsTheWindowAlive();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMarketplaceWindow::init()
{
    qunsetenv("JORV_MARKETPLACE_URL");
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestMarketplaceWindow::cleanup()
{
}

void TestMarketplaceWindow::currentFollowsTheWindow()
{
    QVERIFY(!MarketplaceWindow::current());
    auto *w = new MarketplaceWindow(m_dir->path());
    QCOMPARE(MarketplaceWindow::current(), w);
    QVERIFY(w->isTestMode());
    QCOMPARE(w->testFolder(), m_dir->path() + "/marketplace-test");
    delete w;
    QVERIFY(!MarketplaceWindow::current());
}

void TestMarketplaceWindow::tabsAndOpening()
{
    MarketplaceWindow w(m_dir->path());
    QCOMPARE(w.currentProgram(), 1);
    const int top = w.cardCount();
    QCOMPARE(top, topEntriesFor(w, 1));
    w.showProgram(2);
    QCOMPARE(w.currentProgram(), 2);
    const int live = w.cardCount();
    QCOMPARE(live, topEntriesFor(w, 2));
    QVERIFY(live >= 1 && live < top);
    // A map serves only live: leaving it from the Montage tab moves to Live.
    const int map = indexOf(w, "jorv-map-europe");
    w.showProgram(1);
    w.openEntry(map);
    QCOMPARE(w.openedEntry(), map);
    QCOMPARE(w.cardCount(), int(w.entries()[map].parts.size()));
    w.openEntry(-1);
    QCOMPARE(w.currentProgram(), 2);
    QCOMPARE(w.currentCard() >= 0, true);
    const int corvale = indexOf(w, "jorv-corvale");
    w.openEntry(corvale);
    QCOMPARE(w.cardCount(), 12);
    QCOMPARE(w.currentCard(), 0);
    w.openEntry(-1);
    QCOMPARE(w.cardCount(), live);
    w.openEntry(999);
    QCOMPARE(w.openedEntry(), -1);
    // Selecting a montage-only entry switches to the Montage tab.
    w.selectEntry(indexOf(w, "jorv-lantern"));
    QCOMPARE(w.currentProgram(), 1);
    QVERIFY(w.currentCard() >= 0);
}

void TestMarketplaceWindow::installOnceThenSaysSo()
{
    MarketplaceWindow w(m_dir->path());
    QSignalSpy packs(&w, &MarketplaceWindow::packInstalled);
    QSignalSpy maps(&w, &MarketplaceWindow::mapInstalled);
    const int quorlen = indexOf(w, "jorv-quorlen");
    QVERIFY(w.installEntry(quorlen));
    QCOMPARE(packs.size(), 1);
    QCOMPARE(MyEffects::at(m_dir->filePath("effects"))->installed().size(), qsizetype(9));
    QVERIFY(!w.installEntry(quorlen));
    QVERIFY(w.statusText().contains("installed already"));
    QCOMPARE(MyEffects::at(m_dir->filePath("effects"))->installed().size(), qsizetype(9));
    QVERIFY(w.installEntry(indexOf(w, "jorv-map-europe")));
    QCOMPARE(maps.size(), 1);
    QVERIFY(!w.installEntry(-1));
    QVERIFY(!w.installEntry(int(w.entries().size())));
}

void TestMarketplaceWindow::unreadableCatalogue()
{
    QDir().mkpath(m_dir->filePath("marketplace-test"));
    QFile f(m_dir->filePath("marketplace-test/catalog.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not json");
    f.close();
    MarketplaceWindow w(m_dir->path());
    QVERIFY(w.entries().isEmpty());
    QVERIFY(!w.catalogueError().isEmpty());
    QCOMPARE(w.cardCount(), 0);
}

// Reading the catalogue and installing from a slow server leave the window's
// events (painting, timers) running.
void TestMarketplaceWindow::fetchingKeepsTheWindowAlive()
{
    EffectPack pack;
    pack.id = "shop:slow";
    pack.name = "Slow";
    pack.video = true;
    const QByteArray bytes = pack.toBytes();
    const QJsonObject part{{"file", "slow.jvpxf"},
                           {"size", double(bytes.size())},
                           {"sha256", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())}};
    const QJsonObject entry{{"id", "shop-slow"}, {"name", "Slow"}, {"kind", "effect"}, {"parts", QJsonArray{part}}};
    SlowServer server;
    server.files.insert("/catalog.json", QJsonDocument(QJsonObject{{"entries", QJsonArray{entry}}}).toJson());
    server.files.insert("/slow.jvpxf", bytes);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    qputenv("JORV_MARKETPLACE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()).toUtf8());
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(50);
    MarketplaceWindow w(m_dir->path());
    QVERIFY2(w.catalogueError().isEmpty(), qPrintable(w.catalogueError()));
    QCOMPARE(w.entries().size(), qsizetype(1));
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    ticks = 0;
    QVERIFY2(w.installEntry(0), qPrintable(w.statusText()));
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QCOMPARE(MyEffects::at(m_dir->filePath("effects"))->installed().size(), qsizetype(1));
    qunsetenv("JORV_MARKETPLACE_URL");
}

QTEST_MAIN(TestMarketplaceWindow)
#include "tst_marketplacewindow.moc"
