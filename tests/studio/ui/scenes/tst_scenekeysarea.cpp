// The scene keys area on its own: a bare window laid out like the studio's
// (monitors, the keys row, the mixer with its bar) and the takes and menus
// written down.
#include "studio/ui/scenes/scenekeysarea.h"

#include "studio/ui/scenes/scenebuttonspanel.h"
#include "studio/ui/widgets/videolayoutpanel.h"
#include "tests/support/studioareaservices.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Hosts the scene keys area in a bare window and checks how it passes on takes, remembers whether
// the rows are shown and moves the layout keys. The stub builds the area first, then the splitter
// and mixer around it, since the area supplies the keys row that goes between them. Key signals
// come back as text in calls, while the host's answers are plain fields that a test can change
// between steps. Turning the rows off lets the rundown rise: the layout keys move to the mixer's
// bar and the keys row is hidden.
struct Stub
{
    testsupport::StudioAreaServices services;
    QSplitter *inner = nullptr;
    QWidget *mixerContainer = nullptr;
    QWidget *mixerTopBar = nullptr;
    QWidget *keysRow = nullptr;
    int videoLayout = 0;
    bool atHome = true;
    int lowerUpdates = 0;
    QList<VideoLayoutPanel *> madePanels;
    QStringList calls; // "preview 1", "cut 2", "menu 0"
    std::unique_ptr<SceneKeysArea> area;

    explicit Stub(bool storedRows)
    {
        // Stored before the area is built, so that it can start from this choice.
        services.db.setSetting(QStringLiteral("layout/sceneRows"), storedRows);
        SceneKeysArea::Host host;
        host.previewRow = [this](int row) { calls << QStringLiteral("preview %1").arg(row); };
        host.cutToRow = [this](int row) { calls << QStringLiteral("cut %1").arg(row); };
        host.showSceneMenu = [this](int row, const QPoint &) { calls << QStringLiteral("menu %1").arg(row); };
        host.videoLayout = [this] { return videoLayout; };
        // Collects the panels in a list, so a test can see how many were reported as well as which
        // one.
        host.layoutKeysMade = [this](VideoLayoutPanel *panel) { madePanels << panel; };
        host.sectionAtHome = [this](QWidget *) { return atHome; };
        host.updateLowerSplitter = [this] { ++lowerUpdates; };
        area = std::make_unique<SceneKeysArea>(SceneKeysArea::Services{&services.db, &services.window},
                                               std::move(host));

        auto *outer = new QVBoxLayout(&services.window);
        inner = new QSplitter(Qt::Vertical);
        outer->addWidget(inner);
        mixerContainer = new QWidget;
        auto *mixerLayout = new QVBoxLayout(mixerContainer);
        mixerTopBar = new QWidget;
        // The bar gets a layout but no keys and starts hidden; the layout keys are placed in it
        // when the rundown rises.
        new QHBoxLayout(mixerTopBar);
        mixerTopBar->hide();
        mixerLayout->addWidget(mixerTopBar, 0);
        mixerLayout->addWidget(new QWidget, 1);
        inner->addWidget(new QWidget);
        keysRow = area->buildSceneKeysRow(new QSplitter(Qt::Horizontal), {mixerTopBar, mixerContainer, inner});
        // Added between the picture area and the mixer, which makes the row index 1 in the
        // splitter; the test of the rows key reads its size there.
        inner->addWidget(keysRow);
        inner->addWidget(mixerContainer);
        inner->setSizes({350, 76, 367});
        services.window.resize(1400, 800);
    }
};

} // namespace

class TestSceneKeysArea : public QObject
{
    Q_OBJECT
private slots:
    void keysTakeAndOpenTheirScenes();
    void shapesKeyEditsTheLayoutOnAir_data();
    void shapesKeyEditsTheLayoutOnAir();
    void rowsKeyIsStoredAndTheRundownRises();
    void rundownStaysDownWhileTheRowIsAway();
};

void TestSceneKeysArea::keysTakeAndOpenTheirScenes()
{
    Stub s(true);
    // One panel is reported while the row is built, and it is the one the area gives out.
    QCOMPARE(s.madePanels, QList<VideoLayoutPanel *>{s.area->layoutKeysPanel()});
    QCOMPARE(s.area->keysRow(), s.keysRow);
    QCOMPARE(s.area->sceneKeysPanel()->objectName(), QStringLiteral("keys"));
    QVERIFY(s.area->keysRowDivider()->isAncestorOf(s.area->layoutKeysPanel()));

    s.area->showScenes({QStringLiteral("Studio"), QStringLiteral("Street"), QStringLiteral("Slides")}, 0, 1);
    QCOMPARE(s.area->sceneKeysPanel()->programKeys().size(), 3);
    QCOMPARE(s.area->sceneKeysPanel()->programKeys()[1]->name(), QStringLiteral("Street"));
    // The panel's signals are emitted directly, so this covers the step from panel to host without
    // needing a visible key.
    emit s.area->sceneKeysPanel()->previewClicked(2);
    emit s.area->sceneKeysPanel()->programClicked(1);
    emit s.area->sceneKeysPanel()->menuRequested(0, QPoint(4, 4));
    // A Preview click only previews, a Program click cuts, and each carries its row unchanged.
    QCOMPARE(s.calls, (QStringList{QStringLiteral("preview 2"), QStringLiteral("cut 1"), QStringLiteral("menu 0")}));
}

void TestSceneKeysArea::shapesKeyEditsTheLayoutOnAir_data()
{
    QTest::addColumn<int>("onAir");
    QTest::addColumn<int>("edited");
    // Layout 0 has no shape to edit, so the request falls back to layout 1.
    QTest::newRow("single picture edits the first layout") << 0 << 1;
    QTest::newRow("a layout on air") << 3 << 3;
}

void TestSceneKeysArea::shapesKeyEditsTheLayoutOnAir()
{
    QFETCH(int, onAir);
    QFETCH(int, edited);
    Stub s(true);
    s.videoLayout = onAir;
    QList<int> wanted;
    connect(s.area->layoutKeysPanel(), &VideoLayoutPanel::shapeEditWanted, this,
            [&wanted](int layout) { wanted << layout; });
    // Two buttons share this object name: the first switches the rows, the second edits the
    // shapes.
    const QList<QPushButton *> side = s.keysRow->findChildren<QPushButton *>(QStringLiteral("rowsKey"));
    QCOMPARE(side.size(), 2);
    side[1]->click();
    QCOMPARE(wanted, QList<int>{edited});
}

void TestSceneKeysArea::rowsKeyIsStoredAndTheRundownRises()
{
    Stub s(true);
    // Page 0 shows the rows and page 1 is the empty one.
    QCOMPARE(s.area->sceneRowsPage(), 0);
    s.services.window.show();
    // The layout steps below need a window that is really on screen, as hidden widgets have no
    // settled sizes.
    QVERIFY(QTest::qWaitForWindowExposed(&s.services.window));

    QPushButton *rowsKey = s.keysRow->findChildren<QPushButton *>(QStringLiteral("rowsKey")).first();
    QVERIFY(rowsKey->isChecked());
    rowsKey->click();
    QCOMPARE(s.area->sceneRowsPage(), 1);
    // The default passed in is the opposite of the expected value, so a setting that was never
    // written would fail here.
    QCOMPARE(s.services.db.setting(QStringLiteral("layout/sceneRows"), true).toBool(), false);
    // The rise may come only after events have run, so it is waited for; the checks after it
    // depend on it.
    QTRY_VERIFY(s.area->rundownRisen());
    // The layout keys go up over the mixer; the row gives its room away.
    QVERIFY(s.mixerTopBar->isAncestorOf(s.area->layoutKeysPanel()));
    QVERIFY(!s.mixerTopBar->isHidden());
    QVERIFY(s.keysRow->isHidden());
    // The hidden row takes no height in the splitter, which leaves its 76 pixels to the other two
    // parts.
    QCOMPARE(s.inner->sizes()[1], 0);
    QCOMPARE(s.lowerUpdates, 1);

    // Turning the rows back on takes effect within the call, so nothing is waited for. It must
    // also set the key's checked state, since no click did.
    s.area->setSceneRows(true);
    QVERIFY(!s.area->rundownRisen());
    QVERIFY(rowsKey->isChecked());
    QVERIFY(s.area->keysRowDivider()->isAncestorOf(s.area->layoutKeysPanel()));
    QVERIFY(s.mixerTopBar->isHidden());
    QVERIFY(!s.keysRow->isHidden());
    QCOMPARE(s.services.db.setting(QStringLiteral("layout/sceneRows"), false).toBool(), true);
    // One update for the rise and one for the way back.
    QCOMPARE(s.lowerUpdates, 2);
}

void TestSceneKeysArea::rundownStaysDownWhileTheRowIsAway()
{
    // Stored off: the rows page is the empty one from the start.
    Stub s(false);
    QCOMPARE(s.area->sceneRowsPage(), 1);
    // The host now says the keys row is not in its usual place, which keeps the rundown down
    // although the rows are off.
    s.atHome = false;
    s.services.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.services.window));
    s.area->showSceneRows(true);
    QVERIFY(!s.area->rundownRisen());
    QVERIFY(s.area->keysRowDivider()->isAncestorOf(s.area->layoutKeysPanel()));
    // With nothing moved, the lower splitter is not asked to update.
    QCOMPARE(s.lowerUpdates, 0);

    // Only the host's answer changes between the two identical calls, so the area must ask for it
    // anew and not keep the first one.
    s.atHome = true;
    s.area->showSceneRows(true);
    QTRY_VERIFY(s.area->rundownRisen());
}

QTEST_MAIN(TestSceneKeysArea)
#include "tst_scenekeysarea.moc"
