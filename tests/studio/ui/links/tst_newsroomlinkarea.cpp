// The newsroom link on its own: a private database, two scenes, a titles
// window, and the status line and the chosen scene written down.
#include "studio/ui/links/newsroomlinkarea.h"

#include "studio/app/database.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/scene.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "tests/support/tempdatadir.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Puts a real NewsroomLinkArea over a real titles window and an in-memory scene list. Callbacks
// that would change the studio only note their argument or a short word, so a test can check both
// what was asked and in which order.
struct Stub
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    TitlesWindow titles;
    QList<Scene> scenes;
    std::unique_ptr<NewsroomLinkArea> area;
    QStringList statuses;
    // Starts at -1, which is no row, so a choice of row 0 can be told from no choice at all.
    int selected = -1;
    QWidget camera;
    QWidget packs;
    QList<QWidget *> opened;
    QStringList pressed;

    Stub()
    {
        db.open(dir.path(), nullptr);
        // The scenes are never stored in the database. The area gets them through the host, and a
        // scene's place in this list is the row selectRow receives: Desk is 0, Weather is 1.
        for (const char *name : {"Desk", "Weather"}) {
            Scene scene;
            scene.name = QLatin1String(name);
            scenes.append(scene);
        }
        NewsroomLinkArea::Host host;
        host.showStatus = [this](const QString &text, int) { statuses << text; };
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.selectRow = [this](int row) { selected = row; };
        host.programScene = [] { return nullptr; };
        host.titlesWindow = [this] { return &titles; };
        // With no ticker or playout window the area has to cope with null from both.
        host.tickerWindow = [] { return nullptr; };
        host.playoutWindow = [] { return nullptr; };
        host.openToolWindow = [this](QWidget *w) { opened << w; };
        host.virtualCameraWindow = [this] { return &camera; };
        host.openStudio3D = [this] { pressed << QStringLiteral("3d"); };
        host.effectPacksWindow = [this] { return &packs; };
        host.openMarketplace = [this] { pressed << QStringLiteral("market"); };
        host.pressBreakingNews = [this] { pressed << QStringLiteral("breaking"); };
        area = std::make_unique<NewsroomLinkArea>(NewsroomLinkArea::Services{&db, nullptr, &window}, std::move(host));
    }
};

} // namespace

class TestNewsroomLinkArea : public QObject
{
    Q_OBJECT
private slots:
    void storiesReachTheTitlesAndTheScenes();
    void buildsTheNewsroomWindowOverTheStudio();
    void keysTakeTheirCellsAndOpenTheirWindows();
};

void TestNewsroomLinkArea::storiesReachTheTitlesAndTheScenes()
{
    Stub s;
    NewsroomLinkArea::NewsStory story;
    story.lowerName = QStringLiteral("Ada");
    // The spaces are there on purpose: the headline has to reach the titles window trimmed, as
    // "Flood".
    story.headline = QStringLiteral(" Flood ");
    story.scene = QStringLiteral("Weather");
    story.slug = QStringLiteral("flood-01");
    s.area->onStoryOnAir(story);
    QCOMPARE(s.titles.headlines().first(), QStringLiteral("Flood"));
    QCOMPARE(s.selected, 1);

    s.area->onBreakingNews(QStringLiteral("Quake"), true, true);
    QCOMPARE(s.titles.headlines().first(), QStringLiteral("Quake"));
    QVERIFY(s.titles.strapSource().visible);

    // No playout window: the status line still counts the videos.
    s.area->onVideosChosen({QStringLiteral("a.mp4"), QStringLiteral("b.mp4")});
    // The list holds exactly one entry, so neither the story nor the breaking news above wrote to
    // the status line.
    QCOMPARE(s.statuses, QStringList{QStringLiteral("Videos added to the Playout rundown: 2")});
    QCOMPARE(NewsroomLinkArea::newsroomPageOf(true, {QStringLiteral("http://10.0.0.2:8080")}),
             QStringLiteral("http://10.0.0.2:8080/newsroom"));
}

void TestNewsroomLinkArea::buildsTheNewsroomWindowOverTheStudio()
{
    Stub s;
    // The window, the newsroom and the MOS server are expected only after build(), so it comes
    // before every use of them.
    s.area->build();
    NewsroomWindow *news = s.area->newsroomWindow();
    QVERIFY(news && s.area->newsroom() && s.area->mosServer());
    QCOMPARE(news->parentWidget(), &s.window);
    QCOMPARE(news->newsroom(), s.area->newsroom());
    QCOMPARE(news->sceneNames(), (QStringList{QStringLiteral("Desk"), QStringLiteral("Weather")}));
    News::Story story;
    story.slug = QStringLiteral("desk-01");
    story.scene = QStringLiteral("Desk");
    // The story goes in at the window and comes out at the host: Desk is the first scene, so row 0
    // is selected.
    news->storyOnAir(story);
    QCOMPARE(s.selected, 0);

    emit s.area->newsroom()->notice(QStringLiteral("Story approved: desk-01"));
    QCOMPARE(s.statuses, QStringList{QStringLiteral("Story approved: desk-01")});
}

void TestNewsroomLinkArea::keysTakeTheirCellsAndOpenTheirWindows()
{
    Stub s;
    s.area->build();
    // The grid becomes the window's layout, so keys added to it become children of the window,
    // where findChild looks for them.
    auto *grid = new QGridLayout(&s.window);
    s.area->buildKeys(grid);
    // Each cell is row, column and column span. breakingKey with {18, 0, 2} starts at column 0 and
    // covers two columns.
    const QList<std::pair<const char *, QList<int>>> cells = {
        {"newsroomKey", {13, 1, 1}}, {"vcamKey", {14, 0, 1}},        {"studio3DKey", {14, 1, 1}},
        {"effectPacksKey", {15, 0, 1}}, {"marketplaceKey", {15, 1, 1}}, {"breakingKey", {18, 0, 2}}};
    for (const auto &[name, cell] : cells) {
        auto *key = s.window.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(key, name);
        int row = 0, column = 0, rows = 0, columns = 0;
        // For a key that is not in the grid indexOf gives -1 and the four numbers stay 0. No
        // expected cell is {0, 0, 0}, so the comparison fails. The row span is read only because
        // the call asks for it.
        grid->getItemPosition(grid->indexOf(key), &row, &column, &rows, &columns);
        QCOMPARE((QList<int>{row, column, columns}), cell);
        // Clicks follow the order of the table above, and the two lists checked after the loop
        // depend on that order.
        key->click();
    }
    // Three keys hand a window to openToolWindow, the other three call a host function of their
    // own. Each click therefore ends up in exactly one of the two lists.
    QCOMPARE(s.opened, (QList<QWidget *>{s.area->newsroomWindow(), &s.camera, &s.packs}));
    QCOMPARE(s.pressed, (QStringList{QStringLiteral("3d"), QStringLiteral("market"), QStringLiteral("breaking")}));
    QCOMPARE(s.window.findChild<QPushButton *>(QStringLiteral("breakingKey"))->height(), 40);
}

QTEST_MAIN(TestNewsroomLinkArea)
#include "tst_newsroomlinkarea.moc"
