// The quick keys on their own: a test database, two scenes and a bare window
// in place of the studio; what the keys run is written down.
#include "studio/ui/control/quickkeysarea.h"

#include "common/look.h"
#include "studio/graphics/titleswindow.h"
#include "tests/support/studioareaservices.h"
#include "tests/support/wordreader.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Each test makes one of these, sets it up, then calls make(). The host's callbacks hold this
// object's address, so it must stay where it is once make() has run. Members are destroyed in
// reverse order: the grid goes first, then the area, and only then the titles, the lists and the
// base's window and database that they were given.
struct Area : testsupport::StudioAreaServices
{
    // Action ids name a scene by its row in this list, not by its id: "air:0" is News, "preview:1"
    // is Weather.
    QList<Scene> scenes;
    // Holds a scene id, not a row. 0 matches neither scene, so nothing is on air at the start.
    qint64 program = 0;
    bool recording = false;
    // Each entry begins with the callback that was called, "gfx", "remote" or "command", so a test
    // checks the route as well as the action.
    QStringList ran;
    QStringList statuses;
    TitlesWindow titles; // with its own example person first
    bool titlesMade = true;
    QList<int> gfxMenus;
    std::unique_ptr<QuickKeysArea> area;
    std::unique_ptr<QWidget> grid;

    Area()
    {
        for (const char *name : {"News", "Weather"}) {
            Scene s;
            // News gets 5 and Weather 6. Ids differ from rows, so code that mixes up the two fails
            // the tests.
            s.id = scenes.size() + 5;
            s.name = QString::fromLatin1(name);
            scenes.append(s);
        }
    }
    // Builds the area and its grid. Tests that begin with stored keys write "quick/keys" before
    // calling this. The callbacks read the members at each call, so a test may still change
    // program, recording or titlesMade afterwards.
    void make()
    {
        QuickKeysArea::Host host;
        // The return type is spelled out because a plain lambda would return a copy of the list.
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.programSceneId = [this] { return program; };
        // Weather counts as the selected scene throughout, which is why "preview:1" is lit without
        // any test selecting it.
        host.selectedScene = [this] { return &scenes[1]; };
        host.recording = [this] { return recording; };
        host.fillGfxMenu = [this](QMenu *, int slot) { gfxMenus << slot; };
        // The result says whether the action was taken here. False for anything but "gfx:" leaves
        // it to the other callbacks.
        host.runGfxAction = [this](const QString &action) {
            if (!action.startsWith(QLatin1String("gfx:")))
                return false;
            ran << QStringLiteral("gfx ") + action;
            return true;
        };
        // An empty optional, neither lit nor unlit: this host has no answer for graphics.
        host.gfxActionLit = [](const QString &) { return std::optional<bool>(); };
        host.titlesWindow = [this] { return titlesMade ? &titles : nullptr; };
        // The duration comes first in the note, so a message shown for eight seconds reads "8000
        // ...".
        host.showStatus = [this](const QString &text, int ms) {
            statuses << QStringLiteral("%1 %2").arg(ms).arg(text);
        };
        host.runRemoteAction = [this](const QString &action) { ran << QStringLiteral("remote ") + action; };
        host.runCommand = [this](const QString &action) { ran << QStringLiteral("command ") + action; };
        area = std::make_unique<QuickKeysArea>(QuickKeysArea::Services{&window, &db}, std::move(host));
        grid.reset(area->buildQuickKeyGrid());
    }
    // Looks the buttons up afresh on each call, because assigning a key makes them again and older
    // pointers can't be kept across that. Empty keys have another object name and are left out.
    QList<QPushButton *> keys() const { return grid->findChildren<QPushButton *>(QStringLiteral("quickKey")); }
    static QAction *entry(const QMenu *menu, const QString &text)
    {
        // findChildren goes down through submenus too, so an entry is found at whatever depth it
        // sits.
        for (QAction *action : menu->findChildren<QAction *>())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // Reads the database and not the buttons. A slot past the end of the array, or one stored as
    // {}, gives an empty string, since Qt's JSON getters fall back to empty values.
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
    void emptyKeyChoosesModally();
    void chooserOffersThePeopleOfTheTitles();
    void titleKeyTakesThePersonOnAndOff();
    void titleKeyOfSomeoneGoneSaysSo();
    // Last: it puts the studio's look on the application.
    void litKeyShowsItInRed();
    void emptyKeyIsDashedAndGrey();
    void labelsShortenAtTheirEnd_data();
    void labelsShortenAtTheirEnd();
};

void TestQuickKeysArea::storedKeysRunAndLight()
{
    Area a;
    // The {} in the middle keeps slot 1 empty and "cg.off" in slot 2. Three stored entries still
    // make ten keys: two filled and eight empty.
    a.db.setSetting(QStringLiteral("quick/keys"),
                    QStringLiteral(R"([{"id":"air:0","label":"News on air"},{},{"id":"cg.off","label":"CG off"}])"));
    a.make();
    QCOMPARE(a.area->keys().size(), 10);
    QCOMPARE(a.keys().size(), 2);
    QCOMPARE(a.grid->findChildren<QPushButton *>(QStringLiteral("quickEmpty")).size(), 8);
    QCOMPARE(a.keys().first()->text(), QStringLiteral("News on air"));
    a.keys().first()->click();
    a.keys().last()->click();
    // No key holds this action; it is run directly to reach the graphics callback.
    a.area->runQuickAction(QStringLiteral("gfx:3"));
    QCOMPARE(a.ran,
             (QStringList{QStringLiteral("command air:0"), QStringLiteral("remote cg.off"),
                          QStringLiteral("gfx gfx:3")}));

    QVERIFY(!a.area->isActionLit(QStringLiteral("air:0")));
    // 5 is the id of News, which is row 0.
    a.program = 5;
    QVERIFY(a.area->isActionLit(QStringLiteral("air:0")));
    // There are only two scenes, so row 7 must come out as unlit and not be looked up past the
    // end.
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
    std::unique_ptr<QMenu> chooser(a.area->quickKeyChooser(3));
    // The chooser asks for the graphics entries once, and for the slot it was opened on.
    QCOMPARE(a.gfxMenus, QList<int>{3});
    QAction *weather = nullptr;
    for (QAction *action : chooser->findChildren<QAction *>())
        if (action->text() == QStringLiteral("Weather into Preview"))
            weather = action;
    QVERIFY(weather);
    weather->trigger();
    // The choice is stored at once; only the buttons wait for the event loop.
    QCOMPARE(a.stored(3), QStringLiteral("preview:1"));
    QCoreApplication::processEvents(); // the keys are made again after the menu's click
    QCOMPARE(a.keys().size(), 1);
    QCOMPARE(a.keys().first()->text(), QStringLiteral("Weather into Preview"));

    std::unique_ptr<QMenu> menu(a.area->quickKeyMenu(3, a.keys().first()));
    const QList<QAction *> entries = menu->actions();
    // The entry is picked by position, so its text is checked before it is triggered.
    QCOMPARE(entries[1]->text(), QStringLiteral("Move left"));
    entries[1]->trigger();
    QCOMPARE(a.stored(2), QStringLiteral("preview:1"));
    // A move empties the slot it came from: "preview:1" goes from 3 to 2 and is not left in both.
    QCOMPARE(a.stored(3), QString());
}

// A click on an empty key runs the chooser under it modally: the click returns
// once a choice is made and the chooser has closed.
void TestQuickKeysArea::emptyKeyChoosesModally()
{
    Area a;
    a.make();
    // value(0) gives null for an empty list, which the next check reports, where first() would not
    // be allowed.
    QPushButton *empty = a.grid->findChildren<QPushButton *>(QStringLiteral("quickEmpty")).value(0);
    QVERIFY(empty);
    QString shown;
    // Must be queued before the click, which doesn't return while the menu is open. The menu's own
    // event loop then fires the timer and the lambda plays the user.
    QTimer::singleShot(0, [&shown] {
        auto *chooser = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!chooser)
            return;
        shown = chooser->objectName();
        if (QAction *weather = Area::entry(chooser, QStringLiteral("Weather into Preview")))
            weather->trigger();
        // Triggering an action from code doesn't close its menu. Closing it ends the menu's loop
        // and lets click() return.
        chooser->close();
    });
    empty->click();
    QCOMPARE(shown, QStringLiteral("quickKeyChooser"));
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(a.stored(0), QStringLiteral("preview:1"));
}

void TestQuickKeysArea::chooserOffersThePeopleOfTheTitles()
{
    Area a;
    a.titlesMade = false; // the control panel has not made the titles window
    a.make();
    {
        // The block destroys this first chooser before the titles window appears to the area.
        std::unique_ptr<QMenu> chooser(a.area->quickKeyChooser(0));
        QAction *nobody = Area::entry(chooser.get(), QStringLiteral("Nobody in Titles yet"));
        QVERIFY(nobody);
        QVERIFY(!nobody->isEnabled());
    }
    a.titlesMade = true;
    // The titles window begins with a person of its own, who comes first in the menu below.
    const QString example = a.titles.names().value(0);
    a.titles.addPerson(QStringLiteral("Anna Petrova"), QStringLiteral("Host"), QString());
    a.titles.addPerson(QStringLiteral("Karen Sargsyan"), QStringLiteral("Guest"), QString());
    // Slot 9 is the last of the ten keys.
    std::unique_ptr<QMenu> chooser(a.area->quickKeyChooser(9));
    QVERIFY(!Area::entry(chooser.get(), QStringLiteral("Nobody in Titles yet")));
    QMenu *titles = nullptr;
    for (QMenu *sub : chooser->findChildren<QMenu *>())
        if (sub->title() == QStringLiteral("Titles"))
            titles = sub;
    QVERIFY(titles);
    QStringList rows;
    for (const QAction *action : titles->actions())
        rows << action->text();
    QCOMPARE(rows, (QStringList{example, QStringLiteral("Anna Petrova"), QStringLiteral("Karen Sargsyan")}));
    // The last row is Karen Sargsyan. The key stores "title:" and the name as its id, and shows
    // the bare name.
    titles->actions().last()->trigger();
    QCOMPARE(a.stored(9), QStringLiteral("title:Karen Sargsyan"));
    QCoreApplication::processEvents();
    QCOMPARE(a.keys().size(), 1);
    QCOMPARE(a.keys().first()->text(), QStringLiteral("Karen Sargsyan"));
}

void TestQuickKeysArea::titleKeyTakesThePersonOnAndOff()
{
    Area a;
    a.titles.addPerson(QStringLiteral("Anna Petrova"), QStringLiteral("Host"), QString());
    a.titles.addPerson(QStringLiteral("Karen Sargsyan"), QStringLiteral("Guest"), QString());
    a.db.setSetting(QStringLiteral("quick/keys"), QStringLiteral(R"([{"id":"title:Anna Petrova","label":"Anna"}])"));
    a.make();
    const QString anna = QStringLiteral("title:Anna Petrova");
    const QString karen = QStringLiteral("title:Karen Sargsyan");
    QVERIFY(!a.area->isActionLit(anna));
    a.keys().first()->click();
    QVERIFY(a.titles.titleSource().visible);
    // Being visible isn't enough: the title on air must be Anna's and not that of the example
    // person.
    QCOMPARE(a.titles.current(), a.titles.indexOfPerson(QStringLiteral("Anna Petrova")));
    QVERIFY(a.area->isActionLit(anna));
    QVERIFY(!a.area->isActionLit(karen));
    QVERIFY(a.ran.isEmpty()); // never handed on to the command table

    // The light follows the person on air, whichever window took them.
    const int second = a.titles.indexOfPerson(QStringLiteral("Karen Sargsyan"));
    a.titles.takePerson(second);
    // Waits, running the event loop, as the change of person need not be done when takePerson
    // returns.
    QTRY_COMPARE(a.titles.current(), second);
    QVERIFY(a.titles.titleSource().visible);
    QVERIFY(!a.area->isActionLit(anna));
    QVERIFY(a.area->isActionLit(karen));

    // Karen is already on air, so running her action takes the title off. The same action would
    // have put her on had she not been there.
    a.area->runQuickAction(karen);
    QVERIFY(!a.titles.titleSource().visible);
    QVERIFY(!a.area->isActionLit(karen));
    QVERIFY(a.statuses.isEmpty());
}

void TestQuickKeysArea::titleKeyOfSomeoneGoneSaysSo()
{
    Area a;
    a.titles.addPerson(QStringLiteral("Anna Petrova"), QStringLiteral("Host"), QString());
    a.make();
    // Nobody of this name was added. The key must report it, leave the title off air and not pass
    // the action on to the other callbacks.
    a.area->runQuickAction(QStringLiteral("title:Lilit Hakobyan"));
    QCOMPARE(a.statuses, QStringList{QStringLiteral("8000 Lilit Hakobyan is no longer in Titles.")});
    QVERIFY(!a.titles.titleSource().visible);
    QVERIFY(!a.area->isActionLit(QStringLiteral("title:Lilit Hakobyan")));
    QVERIFY(a.ran.isEmpty());
}

void TestQuickKeysArea::litKeyShowsItInRed()
{
    setLookVariant(LookVariant::Studio);
    applyLook(qobject_cast<QApplication *>(qApp), false, false);
    Area a;
    a.titles.addPerson(QStringLiteral("Anna Petrova"), QStringLiteral("Host"), QString());
    a.db.setSetting(QStringLiteral("quick/keys"), QStringLiteral(R"([{"id":"title:Anna Petrova","label":"Anna"}])"));
    a.make();
    a.grid->resize(400, 80);
    a.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(a.grid.get()));
    QPushButton *key = a.keys().first();
    // Samples the key's fill at a share of its height, 4 pixels in from the left to keep clear of
    // the words. Each call grabs the key anew, so it sees the current look.
    const auto fill = [key](double y) {
        return key->grab().toImage().pixelColor(4, int(key->height() * y));
    };
    const QColor dark = fill(0.5);
    key->click();
    // The same button is looked at before and after, so the refresh has to restyle it in place.
    a.area->refreshQuickKeyLights();
    // White words on a red gradient: lighter at the top than at the foot.
    const QColor top = fill(0.25), foot = fill(0.75);
    for (const QColor &lit : {top, foot})
        QVERIFY2(lit.red() > 150 && lit.green() < 100 && lit.blue() < 100, qPrintable(lit.name()));
    // A flat red would pass the check above; the margin of 20 proves the gradient.
    QVERIFY2(top.red() > foot.red() + 20, qPrintable(top.name() + QLatin1Char(' ') + foot.name()));
    const QImage picture = key->grab().toImage();
    QVERIFY(testsupport::inkPixels(picture, picture.rect(), Qt::white, 40) > 10);
    QVERIFY(dark.red() < 120);
    key->click(); // off air: dark again
    a.area->refreshQuickKeyLights();
    QCOMPARE(fill(0.5), dark);
}

// An empty key: a dashed border in the line colour around grey words.
void TestQuickKeysArea::emptyKeyIsDashedAndGrey()
{
    setLookVariant(LookVariant::Studio);
    applyLook(qobject_cast<QApplication *>(qApp), false, false);
    Area a;
    a.make();
    a.grid->resize(400, 80);
    a.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(a.grid.get()));
    QPushButton *key = a.grid->findChild<QPushButton *>(QStringLiteral("quickEmpty"));
    QVERIFY(key);
    // Drawn over black, as the key has no ground of its own.
    QImage picture(key->size(), QImage::Format_ARGB32);
    picture.fill(Qt::black);
    key->render(&picture);
    // Along the top edge the border's dashes alternate with gaps.
    int changes = 0;
    // The border may lie on any of the top three rows, so the row with the most changes counts.
    for (int y = 0; y < 3; ++y) {
        int row = 0;
        bool was = false;
        for (int x = 4; x < picture.width() - 4; ++x) {
            const bool ink = qGray(picture.pixel(x, y)) > 24;
            // Counts each switch between ink and gap. An unbroken line gives 1, the step onto it;
            // three dashes with gaps after them give 6, the least accepted below.
            row += ink != was ? 1 : 0;
            was = ink;
        }
        changes = std::max(changes, row);
    }
    QVERIFY2(changes >= 6, qPrintable(QString::number(changes)));
    // Its "+" is grey: its brightest ink is the secondary text colour, not the text's.
    int brightest = 0;
    // The margin of 4 pixels keeps the border out, so only the "+" is measured.
    for (int y = 4; y < picture.height() - 4; ++y)
        for (int x = 4; x < picture.width() - 4; ++x)
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
    QVERIFY2(std::abs(brightest - qGray(LookColors::muted.rgb())) <= 24, qPrintable(QString::number(brightest)));
}

void TestQuickKeysArea::labelsShortenAtTheirEnd_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 300;
    // Rows differ only in the grid's width. At 2400 the whole label must fit; the narrower ones
    // may shorten it.
    QTest::newRow("a 1280 window's row") << 520;
    QTest::newRow("wide") << 2400;
}

// However little room a key has, its label keeps its beginning and says
// which key it is; the whole label stays in its tip.
void TestQuickKeysArea::labelsShortenAtTheirEnd()
{
    QFETCH(int, width);
    setLookVariant(LookVariant::Studio);
    applyLook(qobject_cast<QApplication *>(qApp), false, false);
    Area a;
    const QString label = QStringLiteral("AIR ROW1 Weather with the long name");
    a.db.setSetting(QStringLiteral("quick/keys"),
                    QStringLiteral(R"([{"id":"air:1","label":"%1"}])").arg(label));
    a.make();
    a.grid->resize(width, 60);
    a.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(a.grid.get()));
    QPushButton *key = a.keys().first();
    const QString shown = key->text();
    QVERIFY2(!shown.isEmpty() && shown.at(0) == QLatin1Char('A'), qPrintable(shown));
    if (shown != label) {
        // Cut text has to be a true beginning plus one ellipsis character: for "AIR RO…"
        // chopped(1) leaves "AIR RO", which the label starts with.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && label.startsWith(shown.chopped(1)), qPrintable(shown));
    }
    QStyleOptionButton option;
    option.initFrom(key);
    // The width the style leaves for the contents inside the button's borders and padding. The
    // text must fit this and not just the button's full width.
    const int room = key->style()->subElementRect(QStyle::SE_PushButtonContents, &option, key).width();
    QVERIFY2(key->fontMetrics().horizontalAdvance(shown) <= room, qPrintable(shown));
    // Only the beginning is compared, so the tip may say more after the label.
    QVERIFY(key->toolTip().startsWith(label));
    if (width >= 2400)
        QCOMPARE(shown, label);
}

// Makes the QApplication that the widgets need and runs the tests in the order of their
// declaration. The moc file is included below because the test class is declared in this source
// file and not in a header.
QTEST_MAIN(TestQuickKeysArea)
#include "tst_quickkeysarea.moc"
