// The newsroom section of a real main window's control panel: its keys and
// their places, the MOS link started at start-up (and its ports taken by
// another program), the newsroom window's hooks, the journalists' page
// address, the marketplace key and the prompter's end.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/control/remoteserver.h"
#include "studio/engine/colorkey.h"
#include "studio/graphics/titleswindow.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/effectpackswindow.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/freeport.h"
#include "tests/support/loglines.h"
#include "tests/support/mospeer.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>

namespace {


// Puts the newsroom's MOS settings into the database as compact JSON, the form the main window's
// newsroom reads when it starts. It must run before the MainWindow is built, since the start-up
// test expects the link to be up, or to have failed, as soon as the constructor returns.
void storeMos(Database &db, bool on, int port)
{
    db.setSetting(QStringLiteral("news/data"),
                  QString::fromUtf8(
                      QJsonDocument(QJsonObject{{"mosOn", on}, {"mosId", "studio.test"}, {"mosPort", port}})
                          .toJson(QJsonDocument::Compact)));
}

} // namespace

// Apart from pageAddress(), the tests open a fresh Database in a temporary folder, build a real
// MainWindow on it and reach the widgets through object names or the area accessors. Renaming a
// widget in the studio therefore breaks a lookup here. Qt Test pairs a slot with the one of the
// same name ending in _data and runs it once per row. The tests share no state, so they may run in
// any order.
class TestMainWindowNewsroom : public QObject
{
    Q_OBJECT
private slots:
    void keysInTheirPlaces_data();
    void keysInTheirPlaces();
    void keysOpenTheirWindows();
    void marketplaceKey();
    void mosStartsWithTheStudio_data();
    void mosStartsWithTheStudio();
    void windowHooks();
    void virtualCameraScene_data();
    void virtualCameraScene();
    void pageAddress_data();
    void pageAddress();
    void noticesAndPrompter();
};

// The name is the button's object name, used for the lookup, while the text is what the user
// reads. Row, column and columns are the expected cell and width in the panel's grid.
void TestMainWindowNewsroom::keysInTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columns");
    QTest::newRow("newsroom") << "newsroomKey"
                              << "Newsroom" << 13 << 1 << 1;
    QTest::newRow("virtual camera") << "vcamKey"
                                    << "Virtual camera" << 14 << 0 << 1;
    QTest::newRow("3D studio") << "studio3DKey"
                               << "3D studio" << 14 << 1 << 1;
    QTest::newRow("effect packs") << "effectPacksKey"
                                  << "Effect packs" << 15 << 0 << 1;
    QTest::newRow("marketplace") << "marketplaceKey"
                                 << "JORV Marketplace" << 15 << 1 << 1;
    // The one key here that spans both columns, so it covers cells 0 and 1 of its row.
    QTest::newRow("breaking") << "breakingKey"
                              << "BREAKING" << 18 << 0 << 2;
}

void TestMainWindowNewsroom::keysInTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, columns);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    auto *key = w.findChild<QPushButton *>(name);
    QVERIFY(key);
    QCOMPARE(key->text(), text);
    QVERIFY(!key->toolTip().isEmpty());
    // The grid is found through the key's parent because the test has no accessor for it.
    // findChild() returns the first QGridLayout it meets, so the index check below also proves
    // that this is the grid holding the key.
    auto *grid = key->parentWidget()->findChild<QGridLayout *>();
    QVERIFY(grid);
    const int index = grid->indexOf(key);
    // indexOf() gives -1 for a widget that is not directly in the layout. The four ints below
    // start without a value, so the position may be read only with a valid index.
    QVERIFY(index >= 0);
    int r, c, rows, cs;
    grid->getItemPosition(index, &r, &c, &rows, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rows, 1);
    QCOMPARE(cs, columns);
    // The panel's last sizing pass holds BREAKING's 40 pixels to the grid's 24-34 as well.
    QCOMPARE(key->minimumHeight(), 24);
    QCOMPARE(key->maximumHeight(), 34);
}

// One window serves the whole test. The two tool windows must already exist, hidden, before their
// key is pressed, so the click has to show them and not merely find them open.
void TestMainWindowNewsroom::keysOpenTheirWindows()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    for (const auto &[key, window] :
         {std::pair{"newsroomKey", "newsroomwindow"}, std::pair{"vcamKey", "virtualCameraWindow"}}) {
        auto *tool = w.findChild<QWidget *>(QLatin1String(window));
        // The pointer is tested first, so a missing window fails the check with its name instead
        // of crashing on isVisible().
        QVERIFY2(tool && !tool->isVisible(), window);
        w.findChild<QPushButton *>(QLatin1String(key))->click();
        QVERIFY2(tool->isVisible(), window);
    }
    w.findChild<QPushButton *>(QStringLiteral("effectPacksKey"))->click();
    QVERIFY(w.content()->effectPacksWindow()->isVisible());
    // Pointers are compared here: the newsroom window must work on the very Newsroom and MosServer
    // that the link area owns. A second instance would show and change other data than the running
    // link.
    QCOMPARE(w.newsroomLink()->newsroomWindow()->newsroom(), w.newsroomLink()->newsroom());
    QCOMPARE(w.newsroomLink()->newsroomWindow()->mosServer(), w.newsroomLink()->mosServer());
    QVERIFY(!w.newsroomLink()->mosServer()->isListening()); // MOS off by default
}

// The key is pressed twice: first with the studio's own hook, which finds no program and reports
// why, then with a hook that claims success. The order matters, because the built-in hook is gone
// once it is replaced.
void TestMainWindowNewsroom::marketplaceKey()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    QStringList told;
    ContentArea::ContentDialogs d;
    // Messages are collected as "title: text" instead of being shown, so the test can count them
    // and read their words.
    d.message = [&told](bool, const QString &title, const QString &text) { told << title + ": " + text; };
    w.content()->setContentDialogs(d);
    auto *key = w.findChild<QPushButton *>(QStringLiteral("marketplaceKey"));
    // The studio's own start: no marketplace program and no editor beside the tests.
    key->click();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("JORV Marketplace: JORV Editor was not found in ")),
             qPrintable(told.first()));
    // The path in the message is in the platform's own notation, so the expected folder gets the
    // same conversion. On Windows a comparison with forward slashes would fail.
    QVERIFY(told.first().contains(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    // The key goes through the effect packs window's hook, and a start says nothing.
    int calls = 0;
    w.content()->effectPacksWindow()->openMarketplace = [&calls](QString *why) {
        ++calls;
        return why && why->isEmpty(); // handed an empty text
    };
    key->click();
    QCOMPARE(calls, 1);
    QCOMPARE(told.size(), 1);
}

void TestMainWindowNewsroom::mosStartsWithTheStudio_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("taken"); // 0 none, 1 the lower port, 2 the upper one
    QTest::addColumn<bool>("listening");
    QTest::newRow("off") << false << 0 << false;
    QTest::newRow("on") << true << 0 << true;
    QTest::newRow("lower port taken") << true << 1 << false;
    // The lower port is free in this row, yet the server must not listen: the link needs both
    // ports or takes neither.
    QTest::newRow("upper port taken") << true << 2 << false;
}

// The order is the point of this test: settings stored, the chosen port occupied, log capture
// begun, and the window built last. Done later, any of these would miss the start of the link.
void TestMainWindowNewsroom::mosStartsWithTheStudio()
{
    QFETCH(bool, on);
    QFETCH(int, taken);
    QFETCH(bool, listening);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // The link uses this port and the next one up, so the helper has to find two neighbours that
    // are both free.
    const int port = testsupport::freeMosPortPair();
    QVERIFY(port > 0);
    storeMos(db, on, port);
    QTcpServer other;
    // With port 20000, taken 1 occupies 20000 and taken 2 occupies 20001. The server object lives
    // to the end of the test, so the port stays occupied while the window starts.
    if (taken)
        QVERIFY(other.listen(QHostAddress::Any, quint16(port + taken - 1)));
    testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
    MainWindow w(&db);
    // The settings survive a failed start: with a port taken, mosOn() still reports true while
    // isListening() is false.
    QCOMPARE(w.newsroomLink()->newsroom()->mosOn(), on);
    QCOMPARE(w.newsroomLink()->newsroom()->mosPort(), port);
    QCOMPARE(w.newsroomLink()->mosServer()->isListening(), listening);
    // Start-up may log about other things, so the lines are narrowed to those that mention MOS.
    const QStringList lines = log.taken().filter(QStringLiteral("MOS"));
    if (taken) {
        // One failed start gives one line, whichever of the two ports was the cause. Its leading 2
        // differs from the 0 in front of the ordinary newsroom lines checked further down.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("2 newsroom: The MOS ports could not be opened: ")),
                 qPrintable(lines.first()));
        // A reason must follow the colon. Its words are not compared, since they can differ from
        // system to system.
        QVERIFY(lines.first().size() > QStringLiteral("2 newsroom: The MOS ports could not be opened: ").size());
    } else {
        QVERIFY(lines.isEmpty());
    }
    if (listening) {
        QCOMPARE(w.newsroomLink()->mosServer()->mosId(), QStringLiteral("studio.test"));
        // Both ports answer a connection.
        for (int p : {port, port + 1}) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(p));
            // The system completes a TCP connection to a listening socket by itself, so this
            // blocking wait succeeds although the studio's event loop does not turn meanwhile.
            QVERIFY2(socket.waitForConnected(2000), qPrintable(QString::number(p)));
        }
        // Held by the studio: another program cannot take them.
        QTcpServer late;
        QVERIFY(!late.listen(QHostAddress::Any, quint16(port)));
    }
}

// The window's hooks are called directly, as its buttons would, and the effect is read in the
// other areas: titles, scenes, status bar, log and remote control. The steps build on each other,
// so moving one can change what a later one finds.
void TestMainWindowNewsroom::windowHooks()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("studio")), nullptr));
    testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
    {
        // No Program scene: the transport does nothing and logs nothing.
        Database none;
        // The empty studio gets a folder of its own, which keeps the scenes added below out of it
        // and its data out of the main database.
        QVERIFY(none.open(dir.subdir(QStringLiteral("empty")), nullptr));
        MainWindow empty(&none);
        QVERIFY(!empty.sceneState()->programScene());
        // taken() hands over the lines so far and starts afresh. Dropping them here leaves the
        // next call with just what the transport logged.
        log.taken();
        empty.newsroomLink()->newsroomWindow()->transport(NewsroomWindow::Transport::Stop);
        QVERIFY(log.taken().filter(QStringLiteral("Story")).isEmpty());
    }
    // Scenes are stored before the window is built, so it loads them at start. Their order gives
    // the rows: Studio is 0 and Field is 1.
    db.addSource(db.addScene(QStringLiteral("Studio")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Field")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    NewsroomWindow *news = w.newsroomLink()->newsroomWindow();
    QVERIFY(news);
    // Each hook is tested for being set before the calls below rely on it.
    for (bool set : {bool(news->sceneNames), bool(news->storyOnAir), bool(news->breakingNews),
                     bool(news->headlinesChosen), bool(news->tickerTextChosen), bool(news->videosChosen),
                     bool(news->lowerThirdChosen), bool(news->pageAddress), bool(news->transport)})
        QVERIFY(set);
    QCOMPARE(news->sceneNames(), (QStringList{"Studio", "Field"}));
    log.taken();

    News::Story story;
    story.slug = QStringLiteral("storm-02");
    story.headline = QStringLiteral(" Storm warning ");
    story.lowerName = QStringLiteral("Ada Brook");
    story.lowerTitle = QStringLiteral("Reporter");
    story.scene = QStringLiteral("Field");
    // The headline is stored with spaces around it and must arrive trimmed. The scene is found by
    // its name, Field, and selected, which replaces the Studio row chosen above.
    news->storyOnAir(story);
    QCOMPARE(w.graphics()->titlesWindow()->headlines().first(), QStringLiteral("Storm warning"));
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("Field"));
    QCOMPARE(log.taken().filter(QStringLiteral("newsroom")), QStringList{"0 newsroom: Story on air: storm-02"});

    // The story has so far only selected its scene. This cut puts Field on Program, so the
    // transport calls that follow have the story's own scene to act on, unlike in the empty studio
    // above.
    QVERIFY(w.sceneState()->cutToProgram());
    news->transport(NewsroomWindow::Transport::GoOn);
    news->transport(NewsroomWindow::Transport::Hold);
    QCOMPARE(log.taken().filter(QStringLiteral("Story")),
             (QStringList{"0 newsroom: Story goes on", "0 newsroom: Story held"}));

    // The new text must come first in the headlines, ahead of the storm headline that was first
    // until now.
    news->breakingNews(QStringLiteral("Bridge closed"), true, false);
    QCOMPARE(w.graphics()->titlesWindow()->headlines().first(), QStringLiteral("Bridge closed"));
    QVERIFY(w.graphics()->titlesWindow()->strapSource().visible);
    news->tickerTextChosen(QStringLiteral("Roads reopen at six"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("The ticker has new text."));
    news->videosChosen({QStringLiteral("/media/a.mp4"), QStringLiteral("/media/b.mp4")});
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Videos added to the Playout rundown: 2"));
    news->lowerThirdChosen(QStringLiteral("Cleo"), QStringLiteral("Anchor"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Name title ready in Titles: Cleo"));
    // The Staff page names the web remote's page while it listens, and asks for it otherwise.
    auto *info = news->findChild<QLabel *>(QStringLiteral("staffInfo"));
    QVERIFY(info);
    news->showPage(NewsroomWindow::StaffPage);
    QVERIFY(news->pageAddress().isEmpty());
    QVERIFY2(info->text().contains(QStringLiteral("turn on the remote control")), qPrintable(info->text()));
    RemoteServer *remote = w.controlWindow()->remoteServer();
    QString why;
    // The port is picked at run time, so a remote or another test already running on this computer
    // does not get in the way.
    QVERIFY2(remote->listen(testsupport::freeTcpPort(), &why), qPrintable(why));
    const QStringList addresses = remote->addresses();
    // addresses() can be empty on a computer without a network. QSKIP leaves the function at once,
    // so the page text and the stop below go unchecked there.
    if (addresses.isEmpty())
        QSKIP("this computer has no local-network address");
    const QString page = addresses.first() + QStringLiteral("/newsroom");
    QCOMPARE(news->pageAddress(), page);
    // The test leaves the Staff page and comes back before it reads the label. It thus relies on a
    // page change refreshing the text, not on the label following the remote by itself.
    news->showPage(NewsroomWindow::AssignmentsPage);
    news->showPage(NewsroomWindow::StaffPage);
    QVERIFY2(info->text().contains(QStringLiteral(" at ") + page + QStringLiteral(" with the PIN")),
             qPrintable(info->text()));
    remote->stop();
    // The hook works out the address at the time of the call, so it is empty again right after the
    // stop.
    QVERIFY(news->pageAddress().isEmpty());
}

void TestMainWindowNewsroom::virtualCameraScene_data()
{
    QTest::addColumn<QStringList>("cameras"); // each camera layer's text; "key" for a keyed one
    QTest::addColumn<QStringList>("paths");   // the new scene's layer paths, back to front
    // The first path is empty because the solid background has none. cam1 carries the key, so cam9
    // takes its place, while the plain cam0 stays behind it.
    QTest::newRow("keyed camera replaced") << QStringList{"", "key"} << QStringList{"", "cam0", "cam9"};
    // Without a keyed camera nothing is replaced: the new one is added in front of the layers
    // already there.
    QTest::newRow("only an unkeyed camera") << QStringList{""} << QStringList{"", "cam0", "cam9"};
    // Just the first keyed camera gives way: cam0 becomes cam9 and cam1 keeps its place in front.
    QTest::newRow("first keyed of two") << QStringList{"key", "key"} << QStringList{"", "cam9", "cam1"};
    QTest::newRow("no camera") << QStringList{} << QStringList{"", "cam9"};
}

// Builds a set from a solid background plus the cameras of the row, then has the window's hook
// make a new scene from it. The original scene's name and layers are the model for the new one.
void TestMainWindowNewsroom::virtualCameraScene()
{
    QFETCH(QStringList, cameras);
    QFETCH(QStringList, paths);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    ColorKey on;
    on.enabled = true;
    const qint64 set = db.addScene(QStringLiteral("Weather"));
    db.addSource(set, testsupport::solidLayer(Qt::darkGreen));
    for (int i = 0; i < cameras.size(); ++i) {
        Source camera;
        camera.kind = int(SourceKind::Camera);
        camera.name = QStringLiteral("Camera %1").arg(i);
        camera.path = QStringLiteral("cam%1").arg(i);
        // A camera's colour key travels as text in its layer. An empty text means that the camera
        // has none.
        camera.text = cameras[i] == QLatin1String("key") ? ColorKey::toString(on) : QString();
        db.addSource(set, camera);
    }
    testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
    MainWindow w(&db);
    VirtualCameraWindow *vcam = w.cameras()->virtualCameraWindow();
    QVERIFY(vcam && vcam->makeCameraScene);
    // No scene has the id 999, so the hook must answer 0. The log is emptied afterwards, which
    // keeps this call out of the final check.
    QCOMPARE(vcam->makeCameraScene(999, QStringLiteral("cam9"), QStringLiteral("Side")), qint64(0));
    log.taken();
    const qint64 made = vcam->makeCameraScene(set, QStringLiteral("cam9"), QStringLiteral("Side"));
    QVERIFY(made > 0);
    QCOMPARE(w.sceneState()->selectedScene()->id, made); // the new scene goes to Preview
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("Weather - Side"));
    QStringList got;
    for (const Source &s : w.sceneState()->selectedScene()->sources)
        got << s.path;
    QCOMPARE(got, paths);
    // The path comparison above ends the test on a mismatch, and each row expects cam9, so the
    // search is bound to find a layer and its result can be dereferenced.
    const Source &side = *std::find_if(w.sceneState()->selectedScene()->sources.cbegin(),
                                       w.sceneState()->selectedScene()->sources.cend(),
                                       [](const Source &s) { return s.path == QLatin1String("cam9"); });
    QCOMPARE(side.name, QStringLiteral("Side"));
    QVERIFY(ColorKey::fromString(side.text).enabled);
    // In the rows without a keyed camera there is no key to take over. The expected one is a
    // default ColorKey switched on, so a single comparison fits all four rows.
    QCOMPARE(ColorKey::fromString(side.text), on);
    QCOMPARE(log.taken().filter(QStringLiteral("vcam")),
             QStringList{"0 vcam: A camera was added to the set of Weather: Side"});
}

void TestMainWindowNewsroom::pageAddress_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("page");
    // An address alone is not enough: while the remote is off the page is empty, so nobody is sent
    // to a page that does not answer.
    QTest::newRow("remote off") << false << QStringList{"http://192.168.1.5:8080"} << QString();
    QTest::newRow("no LAN address") << true << QStringList{} << QString();
    QTest::newRow("two addresses") << true << QStringList{"http://192.168.1.5:8080", "http://10.0.0.2:8080"}
                                   << "http://192.168.1.5:8080/newsroom";
}

// Needs no window, because the rule is a static function of the two values.
void TestMainWindowNewsroom::pageAddress()
{
    QFETCH(bool, listening);
    QFETCH(QStringList, addresses);
    QFETCH(QString, page);
    QCOMPARE(NewsroomLinkArea::newsroomPageOf(listening, addresses), page);
    if (!page.isEmpty()) {
        QCOMPARE(page.count(QStringLiteral("://")), 1);
        QCOMPARE(page.count(QLatin1Char(':')), 2); // one scheme, one port
    }
}

void TestMainWindowNewsroom::noticesAndPrompter()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
    // Held by a unique_ptr so that the window can be destroyed in the middle of the test while the
    // prompter is still watched.
    auto w = std::make_unique<MainWindow>(&db);
    // The signal is raised from outside, without approving a story. Status bar and log are read
    // with no event loop turn in between, so both must be reached by direct connections.
    emit w->newsroomLink()->newsroom()->notice(QStringLiteral("Story approved: storm-02"));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Story approved: storm-02"));
    QCOMPARE(log.taken().filter(QStringLiteral("approved")), QStringList{"0 newsroom: Story approved: storm-02"});
    // A QPointer turns null when its object is destroyed, which lets the test ask about the
    // prompter after the window has gone. A plain pointer would dangle.
    QPointer<QObject> prompter = w->newsroomLink()->newsroomWindow()->prompter();
    QVERIFY(prompter);
    // Without a parent the prompter is not deleted along with the window's children, so its end
    // has to be arranged separately.
    QVERIFY(!prompter->parent()); // a top-level window of its own
    w.reset();
    QVERIFY(prompter); // deleted later, not with the window
    // No event loop runs here, so a deleteLater() would stay pending. Sending the DeferredDelete
    // events by hand, for all objects, carries it out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(prompter.isNull());
}

QTEST_MAIN(TestMainWindowNewsroom)
#include "tst_mainwindownewsroom.moc"
