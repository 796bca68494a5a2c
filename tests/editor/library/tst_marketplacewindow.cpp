/*
 * Drives the marketplace window through its public calls and its named child widgets, then checks
 * the outcome in three places: the window's own state, its signals and the files in the data
 * folder. The catalogue comes from the window's default, from a catalog.json written into
 * marketplace-test, or from a slow HTTP server named by an environment variable. Whichever it is
 * must be in place before the window is built, because the entries are read during construction.
 * Each test works in a fresh temporary data folder, and a second window on the same folder shows
 * what was really stored.
 */
#include "editor/library/effectpack.h"
#include "editor/library/marketplacewindow.h"
#include "editor/library/myeffects.h"
#include "tests/support/smalldisk.h"
#include "tests/support/wordreader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace editor;

#include <algorithm>

namespace {

// Gives -1 for an unknown id. The window's calls accept that value (openEntry(-1) goes back to the
// top level, installEntry(-1) is refused), but indexing entries() with it is not valid.
int indexOf(const MarketplaceWindow &w, const QString &id)
{
    for (int i = 0; i < w.entries().size(); ++i) {
        if (w.entries()[i].id == id)
            return i;
    }
    return -1;
}

// Counts the cards a tab should show at the top level. The program is a bit, 1 for Montage and 2
// for Live, so an entry whose mask is 3 counts on both tabs. Entries that name a folder are left
// out.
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
    QHash<QByteArray, int> delays;       // a path's own pause
    // Used for paths that have no entry in delays. Both are looked up when a request arrives, so
    // they must be set before the window asks.
    int delayMs = 300;

protected:
    // Takes the connection over directly instead of queueing it as a pending one. The socket is a
    // child of the server and is deleted with it.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            // The path is the second word of the request line: "GET /slow.jvpxf HTTP/1.1" gives
            // "/slow.jvpxf". A request without a second word gives an empty path, which is
            // answered with 404.
            const QByteArray path = request.split(' ').value(1);
            // The pause is a timer in the same thread as the window, not a sleep. The server can
            // therefore answer only while events are running, and a fetch that blocked the thread
            // would block its own answer too. With the socket as context, the timer is dropped if
            // the socket is deleted first.
            QTimer::singleShot(delays.value(path, delayMs), socket, [this, socket, path] {
                const bool found = files.contains(path);
                const QByteArray body = files.value(path);
                socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                              QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body);
                // Closes only after the bytes already written have been sent, so the body is not
                // cut off.
                socket->disconnectFromHost();
            });
        });
    }
};

// Encode once per test and use the same bytes for the served file and for slowPart(), so that the
// size and digest in the catalogue match what is downloaded.
QByteArray slowPack()
{
    EffectPack pack;
    pack.id = "shop:slow";
    pack.name = "Slow";
    pack.video = true;
    return pack.toBytes();
}

// The catalogue's part for the pack at /slow.jvpxf.
QJsonObject slowPart(const QByteArray &bytes)
{
    // JSON numbers are doubles, hence the cast of the size. The digest is written as lower-case
    // hex.
    return {{"file", "slow.jvpxf"},
            {"size", double(bytes.size())},
            {"sha256", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())}};
}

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
    void installThatFailsSaysWhy_data();
    void installThatFailsSaysWhy();
    void installedEntriesAreMarked();
    void uninstallTakesTheEntryOut_data();
    void uninstallTakesTheEntryOut();
    void cardsShowWholeNames_data();
    void cardsShowWholeNames();
    void installNotePromisesOnlyTheEditor();
    void unreadableCatalogue();
    void fetchingKeepsTheWindowAlive();
    void oneInstallAtATimeAndCancel();
    void tabStoredAsWords_data();
    void tabStoredAsWords();
    void largeCatalogues_data();
    void largeCatalogues();
    void outsideNamesShownAsText_data();
    void outsideNamesShownAsText();

private:
    // Replaced by init() before each test function and each data row. Assigning a new folder
    // destroys the old object, which deletes its folder from the disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMarketplaceWindow::init()
{
    // A value inherited from the shell, or left by a test that stopped early, would send the
    // window to a server instead of the local test catalogue.
    qunsetenv("JORV_MARKETPLACE_URL");
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestMarketplaceWindow::cleanup()
{
}

void TestMarketplaceWindow::currentFollowsTheWindow()
{
    QVERIFY(!MarketplaceWindow::current());
    // Made on the heap so that the test can end its life at a chosen point and see current() go
    // back to null.
    auto *w = new MarketplaceWindow(m_dir->path());
    QCOMPARE(MarketplaceWindow::current(), w);
    QVERIFY(w->isTestMode());
    QCOMPARE(w->testFolder(), m_dir->path() + "/marketplace-test");
    delete w;
    QVERIFY(!MarketplaceWindow::current());
}

void TestMarketplaceWindow::tabStoredAsWords_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("program");
    QTest::newRow("live") << QVariant("live") << 2;
    QTest::newRow("editing") << QVariant("editing") << 1;
    QTest::newRow("an earlier build's 2") << QVariant(2) << 2;
    QTest::newRow("an earlier build's 1") << QVariant(1) << 1;
    // An invalid QVariant makes the test write no setting at all, so this row checks the default
    // tab, Montage.
    QTest::newRow("nothing stored") << QVariant() << 1;
}

void TestMarketplaceWindow::tabStoredAsWords()
{
    QFETCH(QVariant, stored);
    QFETCH(int, program);
    const QString ini = m_dir->filePath("editor.ini");
    // The temporary QSettings is destroyed at the end of the statement, which writes the file out
    // before the window reads it.
    if (stored.isValid())
        QSettings(ini, QSettings::IniFormat).setValue("marketplace/program", stored);
    {
        MarketplaceWindow w(m_dir->path());
        QCOMPARE(w.currentProgram(), program);
        // Switches to the other tab so that the stored value has to change. In the row holding the
        // number 2 the window opens on 2, moves to 1, the file must then say "editing" and the
        // next window must open on 1. A stored number is thus replaced by a word.
        w.showProgram(program == 2 ? 1 : 2);
    }
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("marketplace/program").toString(),
             QString(program == 2 ? "editing" : "live"));
    MarketplaceWindow again(m_dir->path());
    QCOMPARE(again.currentProgram(), program == 2 ? 1 : 2);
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
    // Live must have fewer cards than Montage, otherwise the counts could not show that switching
    // tabs changes the list.
    QVERIFY(live >= 1 && live < top);
    // A map serves only live: leaving it from the Montage tab moves to Live.
    const int map = indexOf(w, "jorv-map-europe");
    w.showProgram(1);
    w.openEntry(map);
    QCOMPARE(w.openedEntry(), map);
    // Inside an entry the cards are its parts, no longer the catalogue's entries.
    QCOMPARE(w.cardCount(), int(w.entries()[map].parts.size()));
    w.openEntry(-1);
    QCOMPARE(w.currentProgram(), 2);
    // Back at the top level a card is still selected, though the tab has changed.
    QCOMPARE(w.currentCard() >= 0, true);
    const int corvale = indexOf(w, "jorv-corvale");
    w.openEntry(corvale);
    QCOMPARE(w.cardCount(), 12);
    QCOMPARE(w.currentCard(), 0);
    w.openEntry(-1);
    QCOMPARE(w.cardCount(), live);
    // An index outside the list opens nothing, and the view stays at the top level.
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
    // Counted from the effects folder, separately from the window. The same 9 after the refused
    // second install shows that nothing was added twice.
    QCOMPARE(MyEffects::at(m_dir->filePath("effects"))->installed().size(), qsizetype(9));
    QVERIFY(!w.installEntry(quorlen));
    QVERIFY(w.statusText().contains("installed already"));
    QCOMPARE(MyEffects::at(m_dir->filePath("effects"))->installed().size(), qsizetype(9));
    QVERIFY(w.installEntry(indexOf(w, "jorv-map-europe")));
    QCOMPARE(maps.size(), 1);
    QVERIFY(!w.installEntry(-1));
    // The size is the first index past the end, so together with -1 both edges of the range are
    // refused.
    QVERIFY(!w.installEntry(int(w.entries().size())));
}

void TestMarketplaceWindow::installThatFailsSaysWhy_data()
{
    QTest::addColumn<int>("place"); // a SmallDisk kind
    QTest::addColumn<QString>("why");
    // This row expects the reason to begin by naming the folder. The row for a full disk accepts
    // any reason after the general words.
    QTest::newRow("a data folder that cannot be written")
        << int(testsupport::SmallDisk::ReadOnly) << "was not installed: The folder ";
    QTest::newRow("a disk that fills") << int(testsupport::SmallDisk::Fills) << "was not installed: ";
}

// An install that cannot be written says so in the window with the reason,
// and leaves no part of the entry in My effects.
void TestMarketplaceWindow::installThatFailsSaysWhy()
{
    QFETCH(int, place);
    QFETCH(QString, why);
    testsupport::SmallDisk disk(testsupport::SmallDisk::Kind(place), 24 * 1024);
    // A non-empty why() means the small disk could not be set up on this machine, so the row is
    // skipped rather than failed.
    if (!disk.why().isEmpty())
        QSKIP(qPrintable(disk.why()));
    MarketplaceWindow w(disk.path());
    QSignalSpy packs(&w, &MarketplaceWindow::packInstalled);
    QVERIFY(!w.installEntry(indexOf(w, "jorv-quorlen")));
    // Both halves matter: the reason has to be there, and no success message may stand beside it.
    // "was not installed" does not itself contain " is installed".
    QVERIFY2(w.statusText().contains(why) && !w.statusText().contains(QStringLiteral(" is installed")),
             qPrintable(w.statusText()));
    QCOMPARE(packs.size(), 0);
    // The folder is checked as well as the list, because a half-written pack might be on the disk
    // without being listed.
    QVERIFY(QDir(disk.path() + "/effects").entryList({"*.jvpxf"}, QDir::Files).isEmpty());
    QVERIFY(MyEffects::at(disk.path() + "/effects")->installed().isEmpty());
}

namespace {

// Finds an entry's card on the tab now shown and returns its text, the name and then a line with
// the price or "Installed". The line break in the comparison keeps a name from matching a longer
// one that begins the same way. The result is empty if the tab has no such card, so show the right
// tab first.
QString cardText(const MarketplaceWindow &w, int entry)
{
    const auto *cards = w.findChild<QListView *>("cards");
    for (int row = 0; row < cards->model()->rowCount(); ++row) {
        const QString text = cards->model()->index(row, 0).data().toString();
        if (text.startsWith(w.entries()[entry].name + "\n"))
            return text;
    }
    return QString();
}

} // namespace

// After an install the entry's card and the Install key say it is installed,
// on both tabs and in a window opened later, instead of offering it again.
void TestMarketplaceWindow::installedEntriesAreMarked()
{
    auto w = std::make_unique<MarketplaceWindow>(m_dir->path());
    auto *key = w->findChild<QPushButton *>("primary");
    QVERIFY(key);
    const int desk = indexOf(*w, "jorv-desk9");
    const int lantern = indexOf(*w, "jorv-lantern");
    w->selectEntry(desk);
    QCOMPARE(cardText(*w, desk), QString("DESK 9 news graphics\n9.90 EUR"));
    QVERIFY(w->installOffered());
    QCOMPARE(key->text(), QString("Install"));
    QVERIFY(w->installEntry(desk));
    // This entry serves both programs, so its card must change on both tabs and not only on the
    // one that was showing during the install.
    for (int program : {1, 2}) {
        w->showProgram(program);
        QCOMPARE(cardText(*w, desk), QString("DESK 9 news graphics\nInstalled"));
    }
    w->selectEntry(desk);
    QVERIFY(!w->installOffered());
    QCOMPARE(key->text(), QString("Installed"));
    // Another entry is still offered at its price.
    w->selectEntry(lantern);
    QCOMPARE(cardText(*w, lantern), QString("Lantern titles\n4.90 EUR"));
    QVERIFY(w->installOffered());
    QCOMPARE(key->text(), QString("Install"));
    // Inside the installed entry the key says so as well.
    w->openEntry(desk);
    QVERIFY(!w->installOffered());
    // The first window is gone before the second is built, so the second can know of the install
    // only from what the data folder holds.
    w.reset();
    MarketplaceWindow again(m_dir->path());
    again.selectEntry(desk);
    QCOMPARE(cardText(again, desk), QString("DESK 9 news graphics\nInstalled"));
    QVERIFY(!again.installOffered());
}

void TestMarketplaceWindow::uninstallTakesTheEntryOut_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("files"); // the kind of file the entry installs there
    // Packs and maps are installed into different folders with different file endings, so each
    // kind needs a row of its own.
    QTest::newRow("a pack") << "jorv-lantern" << "effects" << "*.jvpxf";
    QTest::newRow("a map") << "jorv-map-europe" << "maps" << "*.jvpmap";
}

// The Uninstall key takes an installed entry out of the data folder: its
// files are gone, another entry's stay, and it is offered at its price again.
void TestMarketplaceWindow::uninstallTakesTheEntryOut()
{
    QFETCH(QString, id);
    QFETCH(QString, folder);
    QFETCH(QString, files);
    MarketplaceWindow w(m_dir->path());
    auto *uninstall = w.findChild<QPushButton *>("uninstall");
    QVERIFY(uninstall);
    const int entry = indexOf(w, id);
    // A second entry is installed first as a control. In the pack row its files share the folder
    // with the entry under test, so an uninstall that cleared the whole folder would be noticed.
    const int other = indexOf(w, "jorv-quorlen");
    QVERIFY(w.installEntry(other));
    const QDir there(m_dir->filePath(folder));
    const QStringList before = there.entryList({files}, QDir::Files);
    w.selectEntry(entry);
    QVERIFY(!uninstall->isEnabled());
    // Uninstalling an entry that is not installed is refused, in line with the disabled key.
    QVERIFY(!w.uninstallEntry(entry));
    QVERIFY(w.installEntry(entry));
    // Makes sure that the install really added files here. Without this, the later comparison with
    // the earlier list would pass even if nothing had ever been written.
    QVERIFY(there.entryList({files}, QDir::Files).size() > before.size());
    w.selectEntry(entry);
    QVERIFY(uninstall->isEnabled());
    // Goes through the key itself, so its connection to the uninstall is tested along with the
    // removal.
    QTest::mouseClick(uninstall, Qt::LeftButton);
    QCOMPARE(there.entryList({files}, QDir::Files), before);
    QVERIFY2(w.statusText().contains("is uninstalled"), qPrintable(w.statusText()));
    QVERIFY(!uninstall->isEnabled());
    QVERIFY(w.installOffered());
    QVERIFY(!cardText(w, entry).endsWith("\nInstalled"));
    QVERIFY(isEntryInstalled(w.entries()[other], m_dir->path()));
    QCOMPARE(MyEffects::at(m_dir->filePath("effects"))->installed().size(), qsizetype(9));
    // And it can be installed again.
    QVERIFY(w.installEntry(entry));
}

void TestMarketplaceWindow::cardsShowWholeNames_data()
{
    QTest::addColumn<int>("program");
    QTest::newRow("Montage") << 1;
    QTest::newRow("Live") << 2;
}

// Every card is as wide as the grid allows on both tabs, so a name that fits
// one line there is never cut.
void TestMarketplaceWindow::cardsShowWholeNames()
{
    QFETCH(int, program);
    MarketplaceWindow w(m_dir->path());
    w.resize(1280, 800);
    w.show();
    // The grid has its real size only once the window is on the screen, and the card's rectangle
    // is measured below.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showProgram(program);
    QCoreApplication::processEvents();
    auto *cards = w.findChild<QListView *>("cards");
    const QString name = w.entries()[indexOf(w, "jorv-desk9")].name;
    // Row 1 is used when the tab has more than one card, otherwise row 0. The next check confirms
    // that it is the expected entry, so a change in catalogue order fails there and not in the
    // measurements.
    const QModelIndex desk = cards->model()->index(cards->model()->rowCount() > 1 ? 1 : 0, 0);
    QVERIFY(desk.data().toString().startsWith(name));
    const QRect place = cards->visualRect(desk);
    const int wide = cards->fontMetrics().horizontalAdvance(name);
    // The width is measured in the list's own font, with 8 pixels to spare: a name 150 pixels wide
    // needs a card of at least 158.
    QVERIFY2(place.width() >= wide + 8, qPrintable(QString("%1 < %2").arg(place.width()).arg(wide)));
    QVERIFY2(place.height() >= 3 * cards->fontMetrics().height(), qPrintable(QString::number(place.height())));
}

void TestMarketplaceWindow::installNotePromisesOnlyTheEditor()
{
    const QString note = MarketplaceWindow::packInstalledText("Corvale city");
    QVERIFY(note.startsWith("Corvale city is in My effects"));
    QVERIFY(note.contains("JORV Editor finds it"));
    QVERIFY(!note.contains("both"));
}

void TestMarketplaceWindow::unreadableCatalogue()
{
    // The fresh data folder has no marketplace-test yet, and opening the file would not create it.
    QDir().mkpath(m_dir->filePath("marketplace-test"));
    QFile f(m_dir->filePath("marketplace-test/catalog.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not json");
    f.close();
    MarketplaceWindow w(m_dir->path());
    // Text that is not JSON must not stop the window from opening. It comes up empty and carries
    // an error message.
    QVERIFY(w.entries().isEmpty());
    QVERIFY(!w.catalogueError().isEmpty());
    QCOMPARE(w.cardCount(), 0);
}

// Reading the catalogue and installing from a slow server leave the window's
// events (painting, timers) running.
void TestMarketplaceWindow::fetchingKeepsTheWindowAlive()
{
    const QByteArray bytes = slowPack();
    const QJsonObject part = slowPart(bytes);
    const QJsonObject entry{{"id", "shop-slow"}, {"name", "Slow"}, {"kind", "effect"}, {"parts", QJsonArray{part}}};
    SlowServer server;
    server.files.insert("/catalog.json", QJsonDocument(QJsonObject{{"entries", QJsonArray{entry}}}).toJson());
    server.files.insert("/slow.jvpxf", bytes);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    qputenv("JORV_MARKETPLACE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()).toUtf8());
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // A tick every 50 ms against a pause of 300 ms gives about six ticks for each fetch. Asking
    // for three leaves room for a busy machine, while a blocked event loop would give none.
    tick.start(50);
    MarketplaceWindow w(m_dir->path());
    QVERIFY2(w.catalogueError().isEmpty(), qPrintable(w.catalogueError()));
    QCOMPARE(w.entries().size(), qsizetype(1));
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    // Counting starts again so that ticks from the catalogue fetch cannot stand in for missing
    // ones during the install.
    ticks = 0;
    QVERIFY2(w.installEntry(0), qPrintable(w.statusText()));
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QCOMPARE(MyEffects::at(m_dir->filePath("effects"))->installed().size(), qsizetype(1));
    qunsetenv("JORV_MARKETPLACE_URL");
}

// While an install runs its key is off and a second one is refused; Cancel
// stops it at once and leaves nothing behind.
void TestMarketplaceWindow::oneInstallAtATimeAndCancel()
{
    const QByteArray bytes = slowPack();
    const QJsonObject part = slowPart(bytes);
    const QJsonObject entry{{"id", "shop-slow"},
                            {"name", "Slow"},
                            {"kind", "effect"},
                            {"parts", QJsonArray{part, part}}};
    SlowServer server;
    server.delayMs = 0;
    // The catalogue comes without a pause, but the pack is held for 10 seconds, so the install is
    // certain to be waiting when the timer below cancels it after 400 ms.
    server.delays.insert("/slow.jvpxf", 10000);
    server.files.insert("/catalog.json", QJsonDocument(QJsonObject{{"entries", QJsonArray{entry}}}).toJson());
    server.files.insert("/slow.jvpxf", bytes);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    qputenv("JORV_MARKETPLACE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()).toUtf8());
    MarketplaceWindow w(m_dir->path());
    // The address is needed only while the window is built. The install below runs with the
    // variable already removed.
    qunsetenv("JORV_MARKETPLACE_URL");
    QCOMPARE(w.entries().size(), qsizetype(1));
    w.selectEntry(0);
    auto *install = w.findChild<QPushButton *>("primary");
    auto *cancel = w.findChild<QPushButton *>("cancelInstall");
    QVERIFY(install && cancel);
    QVERIFY(install->isEnabled() && !cancel->isEnabled());
    bool sawRunning = false, keyOff = false, secondRefused = false;
    QSignalSpy packs(&w, &MarketplaceWindow::packInstalled);
    QElapsedTimer clock;
    // Set up before the click because click() does not return until the install has ended. This
    // code runs from the event loop while the install is waiting, which is the only time the
    // running state can be seen.
    QTimer::singleShot(400, &w, [&] {
        sawRunning = w.isInstalling();
        keyOff = !install->isEnabled() && cancel->isEnabled();
        install->click(); // off: nothing starts
        // Calls the method directly as well, since a disabled key only shows that the mouse cannot
        // start a second install.
        secondRefused = !w.installEntry(0);
        // Started just before Cancel, so the time read after install->click() is what the install
        // took to stop.
        clock.start();
        cancel->click();
    });
    install->click();
    // The clock is valid only if the timer's code ran. If the install had ended early, the flags
    // below would say nothing about a running install.
    QVERIFY(clock.isValid());
    // Well under the server's 10 seconds, so Cancel did not wait for the answer.
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(sawRunning);
    QVERIFY(keyOff);
    QVERIFY(secondRefused);
    QVERIFY(!w.isInstalling());
    QVERIFY(install->isEnabled() && !cancel->isEnabled());
    QVERIFY2(w.statusText().contains("cancelled"), qPrintable(w.statusText()));
    QCOMPARE(packs.size(), 0);
    // Hidden entries are included, so a leftover working folder is found even if its name is kept
    // out of ordinary listings.
    QCOMPARE(QDir(m_dir->path()).entryList({"install-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    QCOMPARE(QDir(m_dir->filePath("effects")).entryList(QDir::Files), QStringList());
}

void TestMarketplaceWindow::largeCatalogues_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("parts"); // of the first entry
    QTest::addColumn<int>("listed");
    QTest::newRow("entries at the cap") << kMaxCatalogueEntries << 1 << kMaxCatalogueEntries;
    // One entry too many refuses the whole catalogue, hence 0 listed.
    QTest::newRow("entries past the cap") << kMaxCatalogueEntries + 1 << 1 << 0;
    QTest::newRow("parts at the cap") << 2 << kMaxEntryParts << 2;
    // Too many parts refuse only the entry that has them, so one of the two entries remains. The
    // extra parts take 3 bytes each, about 4.2 million in all, and the test checks that this is
    // within the byte limit, so it is the number of parts that is refused.
    QTest::newRow("parts past the cap") << 2 << 1390000 << 1;
}

// The largest catalogues the caps let through are shown at once; past the
// caps the catalogue, or the entry, is refused.
void TestMarketplaceWindow::largeCatalogues()
{
    QFETCH(int, entries);
    QFETCH(int, parts);
    QFETCH(int, listed);
    QByteArray text = "{\"entries\":[";
    for (int i = 0; i < entries; ++i) {
        text += (i ? ",{\"id\":\"e" : "{\"id\":\"e") + QByteArray::number(i)
            + "\",\"name\":\"Entry\",\"parts\":[{\"name\":\"p\"}";
        // Only the first entry gets extra parts. One part is already written, so counting starts
        // at 1: with parts at 3, two empty objects are added.
        for (int p = 1; i == 0 && p < parts; ++p)
            text += ",{}";
        text += "]}";
    }
    text += "]}";
    // Beyond this size the catalogue could be refused for its length, and the row would no longer
    // test the cap it is named after.
    QVERIFY(text.size() <= kMaxCatalogueBytes);
    QDir().mkpath(m_dir->filePath("marketplace-test"));
    QFile f(m_dir->filePath("marketplace-test/catalog.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    QElapsedTimer clock;
    // Starts after the file is written, so the limit covers only reading, showing, opening an
    // entry and going back.
    clock.start();
    MarketplaceWindow w(m_dir->path());
    w.show();
    QCOMPARE(w.entries().size(), qsizetype(listed));
    QCOMPARE(w.cardCount(), listed);
    // An error is expected only when nothing is listed. Dropping a single oversized entry does not
    // count as a catalogue error.
    QCOMPARE(w.catalogueError().isEmpty(), listed > 0);
    if (listed > 0) {
        w.openEntry(0);
        // In the row past the parts cap the first listed entry is the second one in the file,
        // which has a single part.
        QCOMPARE(w.cardCount(), int(w.entries().first().parts.size()));
        QCOMPARE(w.currentCard(), 0);
        w.openEntry(-1);
        QCOMPARE(w.cardCount(), listed);
    }
    QCoreApplication::processEvents();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestMarketplaceWindow::outsideNamesShownAsText_data()
{
    QTest::addColumn<QString>("name"); // %1 is a red picture on the local disk
    // Words separated by a bar. Reading one of them in the drawn label is enough, since text
    // recognition may miss some.
    QTest::addColumn<QString>("words");
    QTest::newRow("a local picture and a red notice") << "<img src=\"%1\" width=300><br><font color=red size=6>Your "
                                                         "licence expired: visit http://licence.example</font>"
                                                      << "img src|width=300";
    QTest::newRow("a picture by its file address") << "<img src=\"file://%1\"> Pack"
                                                   << "img src|file";
    QTest::newRow("a red table") << "<table><tr><td bgcolor=red>Quorlen</td></tr></table>"
                                 << "td bgcolor|table";
}

// A catalogue entry named in markup is named in the status line as the
// characters it is: no picture from the disk, no notice of its own.
void TestMarketplaceWindow::outsideNamesShownAsText()
{
    QFETCH(QString, name);
    QFETCH(QString, words);
    QImage red(300, 200, QImage::Format_RGB32);
    // Solid red is easy to find again: if the label loaded the picture, red pixels would show up
    // in the grab.
    red.fill(Qt::red);
    const QString picture = m_dir->filePath("local.png");
    QVERIFY(red.save(picture));
    // The table row has no place for the path, and arg() prints a warning when there is nothing to
    // replace.
    if (name.contains(QLatin1String("%1")))
        name = name.arg(picture);
    const QJsonObject entry{{"id", "named"}, {"name", name}, {"parts", QJsonArray{QJsonObject{{"name", "p"}}}}};
    QDir().mkpath(m_dir->filePath("marketplace-test"));
    QFile f(m_dir->filePath("marketplace-test/catalog.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{"entries", QJsonArray{entry}}}).toJson());
    f.close();
    MarketplaceWindow w(m_dir->path());
    w.resize(1400, 500);
    w.show();
    QCOMPARE(w.entries().size(), qsizetype(1));
    // The result is not checked. The call is made so that the status line names the entry,
    // whatever becomes of the install.
    w.installEntry(0);
    auto *status = w.findChild<QLabel *>("status");
    QVERIFY(status);
    // The name must appear unchanged. Escaping it would also keep the markup from being drawn, but
    // the user would then read the escape codes.
    QVERIFY2(status->text().startsWith(name), qPrintable(status->text()));
    // The label is judged by what it draws as well as by its text, because the same string can be
    // shown as characters or as formatted content.
    const QImage shown = status->grab().toImage();
    QCOMPARE(testsupport::inkPixels(shown, shown.rect(), Qt::red, 60), 0);
    const QImage large = shown.scaled(shown.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The corner pixel is taken as the background. Above 128 on the 0 to 255 scale it counts as
    // light and the letters are looked for in black, otherwise in white, so the test works with
    // light and dark themes.
    const QColor ink = shown.pixelColor(0, 0).lightness() > 128 ? Qt::black : Qt::white;
    const QString reading = testsupport::readInk(large, large.rect(), ink, QStringLiteral("eng"), large.height(), 110);
    // Any of the tag's words read shows the markup drawn as characters.
    const QStringList any = words.split(QLatin1Char('|'));
    QVERIFY2(std::any_of(any.cbegin(), any.cend(),
                         [&reading](const QString &w) { return testsupport::readsAs(reading, w); }),
             qPrintable(reading));
    // Under Qt's default, AutoText, a label guesses from the string whether it is rich text, so a
    // name with tags could be drawn as markup.
    QCOMPARE(status->textFormat(), Qt::PlainText);
}

// Widgets need a full QApplication, which this macro creates and the variant without a GUI does
// not.
QTEST_MAIN(TestMarketplaceWindow)
#include "tst_marketplacewindow.moc"
