// The quick keys on their own: a test database, two scenes and a bare window
// in place of the studio; what the keys run is written down.
#include "studio/ui/quickkeysarea.h"

#include "tests/support/studioareaservices.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Runs a QuickKeysArea against a test window and database, with host callbacks that note what they
// are asked to do. A test may first store a quick/keys setting, then calls make() to pass in the
// callbacks and build the grid. After that it clicks keys or triggers menu entries and reads the
// notes, the buttons or the stored setting. The callbacks capture this, so the object must not be
// copied or moved once make() has run.
struct Area : testsupport::StudioAreaServices
{
    QList<Scene> scenes;
    qint64 program = 0;
    bool recording = false;
    QStringList ran;
    QList<int> gfxMenus;
    std::unique_ptr<QuickKeysArea> area;
    std::unique_ptr<QWidget> grid;

    // The size is read before the append, so News gets id 5 and Weather id 6. Ids thus differ from
    // rows 0 and 1, and mixing them up would fail a test.
    Area()
    {
        for (const char *name : {"News", "Weather"}) {
            Scene s;
            s.id = scenes.size() + 5;
            s.name = QString::fromLatin1(name);
            scenes.append(s);
        }
    }
    void make()
    {
        QuickKeysArea::Host host;
        // The written return type hands out the list itself; a deduced one would return a copy.
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.programSceneId = [this] { return program; };
        // Weather, at row 1, is the Preview scene throughout, which is why preview:1 counts as
        // lit.
        host.selectedScene = [this] { return &scenes[1]; };
        host.recording = [this] { return recording; };
        host.fillGfxMenu = [this](QMenu *, int slot) { gfxMenus << slot; };
        // Returning false means the action is not a graphics one, and the area then tries its
        // other runners. So gfx:3 stops here, while air:0 ends up as a command and cg.off as a
        // remote action.
        host.runGfxAction = [this](const QString &action) {
            if (!action.startsWith(QLatin1String("gfx:")))
                return false;
            ran << QStringLiteral("gfx ") + action;
            return true;
        };
        // An empty optional gives no verdict on the light, neither on nor off.
        host.gfxActionLit = [](const QString &) { return std::optional<bool>(); };
        host.runRemoteAction = [this](const QString &action) { ran << QStringLiteral("remote ") + action; };
        host.runCommand = [this](const QString &action) { ran << QStringLiteral("command ") + action; };
        area = std::make_unique<QuickKeysArea>(QuickKeysArea::Services{&window, &db}, std::move(host));
        grid.reset(area->buildQuickKeyGrid());
    }
    QList<QPushButton *> keys() const { return grid->findChildren<QPushButton *>(QStringLiteral("quickKey")); }
    // Reads the database and not the area, so it proves that a change was saved. A slot that is
    // empty or beyond the stored array gives an empty string.
    QString stored(int slot) const
    {
        const QJsonArray keys =
            QJsonDocument::fromJson(db.setting(QStringLiteral("quick/keys")).toString().toUtf8()).array();
        return keys.at(slot).toObject().value(QLatin1String("id")).toString();
    }
};

} // namespace

class TestQuickKeysArea : public QObject
{
    Q_OBJECT
private slots:
    void storedKeysRunAndLight();
    void chooserAssignsAndTheMenuMoves();
};

void TestQuickKeysArea::storedKeysRunAndLight()
{
    Area a;
    // Stored before make(), so the area finds it when it is built. The three entries, one of them
    // empty, are filled up to ten slots: two keys and eight empty places.
    a.db.setSetting(QStringLiteral("quick/keys"),
                    QStringLiteral(R"([{"id":"air:0","label":"News on air"},{},{"id":"cg.off","label":"CG off"}])"));
    a.make();
    QCOMPARE(a.area->keys().size(), 10);
    QCOMPARE(a.keys().size(), 2);
    QCOMPARE(a.grid->findChildren<QPushButton *>(QStringLiteral("quickEmpty")).size(), 8);
    QCOMPARE(a.keys().first()->text(), QStringLiteral("News on air"));
    a.keys().first()->click();
    a.keys().last()->click();
    // No key holds this action, so it is run directly to reach the graphics callback.
    a.area->runQuickAction(QStringLiteral("gfx:3"));
    QCOMPARE(a.ran,
             (QStringList{QStringLiteral("command air:0"), QStringLiteral("remote cg.off"),
                          QStringLiteral("gfx gfx:3")}));

    QVERIFY(!a.area->isActionLit(QStringLiteral("air:0")));
    // Id 5 belongs to News at row 0, so air:0 lights up. Row 7 does not exist among two scenes and
    // must simply stay dark.
    a.program = 5;
    QVERIFY(a.area->isActionLit(QStringLiteral("air:0")));
    QVERIFY(!a.area->isActionLit(QStringLiteral("air:7")));
    QVERIFY(a.area->isActionLit(QStringLiteral("preview:1")));
    QVERIFY(!a.area->isActionLit(QStringLiteral("record")));
    a.recording = true;
    QVERIFY(a.area->isActionLit(QStringLiteral("record")));
}

void TestQuickKeysArea::chooserAssignsAndTheMenuMoves()
{
    Area a;
    a.make();
    // The test owns the menu and triggers its entries directly, without opening it on screen.
    std::unique_ptr<QMenu> chooser(a.area->quickKeyChooser(3));
    QCOMPARE(a.gfxMenus, QList<int>{3});
    QAction *weather = nullptr;
    // Searches all descendants, because the entry may sit in a submenu.
    for (QAction *action : chooser->findChildren<QAction *>())
        if (action->text() == QStringLiteral("Weather into Preview"))
            weather = action;
    QVERIFY(weather);
    weather->trigger();
    QCOMPARE(a.stored(3), QStringLiteral("preview:1"));
    QCoreApplication::processEvents(); // the keys are made again after the menu's click
    QCOMPARE(a.keys().size(), 1);
    QCOMPARE(a.keys().first()->text(), QStringLiteral("Weather into Preview"));

    // The key is looked up afresh, since the earlier buttons were replaced when the grid was made
    // again.
    std::unique_ptr<QMenu> menu(a.area->quickKeyMenu(3, a.keys().first()));
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries[1]->text(), QStringLiteral("Move left"));
    // Moves the key from slot 3 to slot 2. Slot 2 was empty, so slot 3 must be left empty.
    entries[1]->trigger();
    QCOMPARE(a.stored(2), QStringLiteral("preview:1"));
    QCOMPARE(a.stored(3), QString());
}

QTEST_MAIN(TestQuickKeysArea)
#include "tst_quickkeysarea.moc"
