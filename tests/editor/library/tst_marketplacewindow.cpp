#include "editor/library/myeffects.h"
#include "editor/library/effectpack.h"
#include "editor/library/marketplacewindow.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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

QTEST_MAIN(TestMarketplaceWindow)
#include "tst_marketplacewindow.moc"
