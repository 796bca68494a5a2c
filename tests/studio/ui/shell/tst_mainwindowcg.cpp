// The main window's graphics over Program: the CG page and its text actions,
// the titles document and the main ticker's window.
#include "studio/app/database.h"
#include "studio/graphics/cgwindow.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/ui/control/quickkeysarea.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/packfixtures.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The window is not a member: a test first stores settings or sets the environment, then calls
// window(). The local window declared after this struct goes first, then the database, then the
// folder it lies in, so the member order matters.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene(QStringLiteral("S1"));
        // A divider state stored: no first-start Standard arrives 300 ms later.
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
    }
    // Each call builds a new window on the same database, and the caller owns it. Two calls in
    // turn therefore stand for closing the studio and starting it again.
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db); }
};

// Returns a copy, so a test can keep it while the overlay changes. An empty result means the
// graphic is not in the overlay at all, which differs from a source that is there with visible
// false, as a title is while it leaves.
std::optional<Source> overlaySource(const MainWindow &w, qint64 id)
{
    for (const Source &s : w.overlays()->overlayScene().sources)
        if (s.id == id)
            return s;
    return std::nullopt;
}

} // namespace

class TestMainWindowCg : public QObject
{
    Q_OBJECT
private slots:
    void remoteActionsAnswer_data();
    void remoteActionsAnswer();
    void cgPageGoesOverProgramAndLeaves();
    void titlesGoOnAirAndAreStored();
    void tickerWindowEditsTheMainTicker();
    void cgMapsIncludeTheStudiosPacks();
};

// An empty answer means the action was accepted, otherwise it is the error word. The onAir column
// is the zero-based index of the page on air, or -1 for none.
void TestMainWindowCg::remoteActionsAnswer_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("onAir");
    QTest::newRow("take the second page") << "cg.take" << QJsonObject{{"index", 1}} << QString() << 1;
    QTest::newRow("take past the pages") << "cg.take" << QJsonObject{{"index", 99}} << "bad-page" << -1;
    // A missing index is refused and not read as 0, which would put the first page on air.
    QTest::newRow("take without an index") << "cg.take" << QJsonObject{} << "bad-page" << -1;
    // Taking off when nothing is on air is no error, so a remote may send it at any time.
    QTest::newRow("off with nothing on air") << "cg.off" << QJsonObject{} << QString() << -1;
    QTest::newRow("field not of the page")
        << "cg.field" << QJsonObject{{"key", "Nobody"}, {"value", "x"}} << "bad-field" << -1;
    QTest::newRow("not a CG action") << "gfx.take" << QJsonObject{} << "unknown-action" << -1;
}

// Each row gets its own studio, so no page left on air by one row can change the answer of the
// next.
void TestMainWindowCg::remoteActionsAnswer()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, answer);
    QFETCH(int, onAir);
    Studio s;
    auto w = s.window();
    w->graphics()->cgWindow()->newPage(14); // at least two pages
    QCOMPARE(w->remote()->runRemoteAction(action, arguments), answer);
    const QJsonObject cg = w->remote()->remoteState().value(QStringLiteral("cg")).toObject();
    QCOMPARE(cg.value(QStringLiteral("pages")).toArray().size(), w->graphics()->cgWindow()->desk().pages().size());
    // toInt() gives 0 for a missing key, and no row expects 0, so the state has to carry onAir
    // even when it is -1.
    QCOMPARE(cg.value(QStringLiteral("onAir")).toInt(), onAir);
}

void TestMainWindowCg::cgPageGoesOverProgramAndLeaves()
{
    Studio s;
    auto w = s.window();
    QVERIFY(!overlaySource(*w, CgDesk::kOverlayId));
    w->graphics()->cgWindow()->newPage(3);
    // The index counts from zero, so the last page is the size less one: with three pages it is 2.
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("cg.take"),
                                {{"index", int(w->graphics()->cgWindow()->desk().pages().size()) - 1}}),
             QString());
    const std::optional<Source> page = overlaySource(*w, CgDesk::kOverlayId);
    QVERIFY(page);
    QVERIFY(page->visible);
    QCOMPARE(page->kind, int(SourceKind::AudienceOverlay));
    // For a CG page the source's path holds the whole page as JSON text, not the name of a file.
    QCOMPARE(page->path, w->graphics()->cgWindow()->desk().onAirPage().toJsonText());
    // A quick key's action takes the same road; the page leaves after its exit.
    w->quickKeys()->runQuickAction(QStringLiteral("cg.off"));
    // The check keeps the event loop running until the source is gone, because the page is still
    // in the overlay during its exit. The desk is asked only after that.
    QTRY_VERIFY_WITH_TIMEOUT(!overlaySource(*w, CgDesk::kOverlayId), 5000);
    QVERIFY(!w->graphics()->cgWindow()->desk().onAir());
}

// The stored document is tested on both its roads: the delayed save while the window lives, and
// the save made by closing. The inner block ends the first window before the second is built, so
// the name found at the end can only come from the database.
void TestMainWindowCg::titlesGoOnAirAndAreStored()
{
    Studio s;
    {
        auto w = s.window();
        TitlesWindow *titles = w->graphics()->titlesWindow();
        titles->setPerson(QStringLiteral("Anna Petrosyan"), QStringLiteral("Correspondent"));
        titles->setTitleOnAir(true);
        const std::optional<Source> title = overlaySource(*w, TitlesWindow::kTitleSourceId);
        QVERIFY(title);
        QVERIFY(title->visible);
        // The source's text begins with the name, so the check holds whatever follows it.
        QVERIFY(title->text.startsWith(QStringLiteral("Anna Petrosyan")));
        // Graphics never shown are not in the overlay.
        QVERIFY(!overlaySource(*w, TitlesWindow::kStrapSourceId));
        QVERIFY(!overlaySource(*w, TitlesWindow::kQrSourceId));
        // The main window's delayed save writes the document.
        QTRY_VERIFY(s.db.setting(QStringLiteral("titles/main"), QString())
                        .toString()
                        .contains(QStringLiteral("Anna Petrosyan")));
        // Taken off, the title stays while it leaves, then goes.
        titles->setTitleOnAir(false);
        // Read straight after the call, with no event loop between, so this catches the source in
        // its leaving state.
        const std::optional<Source> leaving = overlaySource(*w, TitlesWindow::kTitleSourceId);
        QVERIFY(leaving);
        QVERIFY(!leaving->visible);
        QTRY_VERIFY_WITH_TIMEOUT(!overlaySource(*w, TitlesWindow::kTitleSourceId), 3000);
        // A second name is set just before the close, with no wait, so the timer has had no chance
        // to write it.
        titles->setPerson(QStringLiteral("Levon Aram"), QStringLiteral("Host"));
        // The unattended close writes at once what the timer has not.
        w->closeWithoutQuestions();
        QVERIFY(s.db.setting(QStringLiteral("titles/main"), QString()).toString().contains(QStringLiteral("Levon")));
    }
    auto again = s.window();
    QVERIFY(again->graphics()->titlesWindow()->names().contains(QStringLiteral("Levon Aram")));
}

void TestMainWindowCg::tickerWindowEditsTheMainTicker()
{
    Studio s;
    auto w = s.window();
    TickerWindow *ticker = w->graphics()->tickerWindow();
    // The main ticker has the fixed id -1, and the overlay is searched for that same id below.
    QCOMPARE(ticker->source().id, qint64(-1));
    QCOMPARE(ticker->source().text, w->overlays()->ticker().text);
    ticker->setText(QStringLiteral("Polls close at eight"));
    QCOMPARE(w->overlays()->ticker().text, QStringLiteral("Polls close at eight"));
    // The setting is read straight after setText(), so the text must be stored without a delay.
    // Parsing it first also checks the form: text that is not a JSON object would give an empty
    // one, and the search would fail.
    const QJsonObject stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("ticker/main"), QString()).toString().toUtf8()).object();
    QVERIFY(QJsonDocument(stored).toJson().contains("Polls close at eight"));
    ticker->setOnAir(true);
    const std::optional<Source> onAir = overlaySource(*w, -1);
    QVERIFY(onAir);
    QVERIFY(onAir->visible);
}

// The CG window of the studio offers the map packs of the studio's map folders.
void TestMainWindowCg::cgMapsIncludeTheStudiosPacks()
{
    Studio s;
    const QString maps = s.dir.subdir(QStringLiteral("maps"));
    QVERIFY(testsupport::writeMapPack(QDir(maps).filePath(QStringLiteral("lori.jvpmap")), QStringLiteral("lori"),
                                      QStringLiteral("Lori")));
    // Set before the window is built and kept until the map object has been added, so the folder
    // is known whenever in between the packs are read.
    qputenv("JORV_EDITOR_MAPS", maps.toUtf8());
    auto w = s.window();
    auto *cg = w->findChild<CgWindow *>();
    QVERIFY(cg);
    cg->addObject(int(CgKind::Map));
    auto *choice = cg->findChild<QComboBox *>(QStringLiteral("cgMap"));
    // Cleared before the list is checked, so a failure there does not leave the variable set for a
    // later test.
    qunsetenv("JORV_EDITOR_MAPS");
    QVERIFY(choice);
    // findData() gives -1 for a missing entry, so this asks for the map to be in the list and not
    // in its first place.
    QVERIFY(choice->findData(QStringLiteral("armenia")) > 0);
    // A missing pack would give index -1 and an empty text, so this also proves that the pack was
    // found by its id.
    QCOMPARE(choice->itemText(choice->findData(QStringLiteral("lori"))), QStringLiteral("Lori"));
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the test class is declared in this source file.
QTEST_MAIN(TestMainWindowCg)
#include "tst_mainwindowcg.moc"
