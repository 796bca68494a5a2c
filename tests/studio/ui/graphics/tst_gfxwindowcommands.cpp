// The main window driving the GFX window: interface test commands, the web
// remote and the command keys, against a real studio database and a restart.
#include "studio/app/database.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/ui/control/quickkeysarea.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Writes each section as "id visible path", so two snapshots can be compared as plain lists. The
// path carries the item itself as JSON, so a changed text shows here as well as a changed on-air
// state.
QStringList sectionsOf(const GfxWindow &gfx)
{
    QStringList state;
    for (int s = 0; s < kGfxSectionCount; ++s) {
        const Source src = gfx.overlaySource(s);
        state.append(QStringLiteral("%1 %2 %3").arg(src.id).arg(src.visible).arg(src.path));
    }
    return state;
}

// Null when the scene has no source with this id. The pointer goes into the scene's own list, so
// look it up again after a command that may rebuild the overlay.
const Source *overlayNamed(const Scene &scene, qint64 id)
{
    for (const Source &s : scene.sources)
        if (s.id == id)
            return &s;
    return nullptr;
}

} // namespace

// Each test declares the directory, then the database, then the window. Destruction runs the other
// way, so a window is gone before the database it holds a pointer to.
class TestGfxWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    // The remote column picks the entry point: runRemoteGfx when true, runGfxTestCommand when
    // false.
    void refusedCommandsChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("remote");
        QTest::newRow("gfxtake=99") << "gfxtake=99" << false;
        QTest::newRow("gfxoff=11") << "gfxoff=11" << false;
        QTest::newRow("gfxoff=-1") << "gfxoff=-1" << false;
        QTest::newRow("gfxtake=x") << "gfxtake=x" << false;
        // Sides count from 0, so 2 is past the two numbers of a score such as "2 | 1".
        QTest::newRow("sportpoint=2,1") << "sportpoint=2,1" << false;
        QTest::newRow("remote off11") << "off11" << true;
        QTest::newRow("remote off") << "off" << true;
        QTest::newRow("remote off-3") << "off-3" << true;
    }
    void refusedCommandsChangeNothing()
    {
        QFETCH(QString, command);
        QFETCH(bool, remote);
        testsupport::TempDataDir dir;
        Database db;
        QString why;
        QVERIFY2(db.open(dir.path(), &why), qPrintable(why));
        QByteArray before;
        {
            MainWindow w(&db);
            GfxWindow &gfx = *w.graphics()->gfxWindow();
            gfx.selectType(26);
            gfx.setFieldText(0, QStringLiteral("The operator's own"));
            // Moving on from 26 leaves its typed text behind as a stored item. 1800, now selected,
            // is the kind that holds a score, which gives the sportpoint row something it could
            // wrongly change.
            gfx.selectType(1800);
            gfx.takeItem(1205);
            gfx.takeItem(1800);
            gfx.flushItems();
            before = db.setting(QStringLiteral("gfx/items")).toByteArray();
            // Without this check, the comparisons of the stored bytes below could pass on an empty
            // setting.
            QVERIFY(before.contains("The operator's own"));
            const QStringList sections = sectionsOf(gfx);
            // A refused command still returns true: the result says that the word was recognised,
            // not that anything was done.
            QVERIFY(remote ? w.graphics()->runRemoteGfx(command, 0, {}, {}, {})
                           : w.graphics()->runGfxTestCommand(command));
            QCOMPARE(sectionsOf(gfx), sections);
            // Flushed again so that a change the command left waiting would reach the setting and
            // be caught.
            gfx.flushItems();
            QCOMPARE(db.setting(QStringLiteral("gfx/items")).toByteArray(), before);
        }
        // The first window ended with the block above, so this one has only the database to read
        // from, as after a restart.
        MainWindow again(&db);
        GfxWindow &gfx = *again.graphics()->gfxWindow();
        QCOMPARE(gfx.storedItem(26).text1, QStringLiteral("The operator's own"));
        // 1205 and 1800 were on air when the first window closed; their texts may come back, but
        // they must not go on air by themselves.
        QVERIFY(!gfx.anyOnAir());
        // Loading alone must not alter the stored bytes either.
        gfx.flushItems();
        QCOMPARE(db.setting(QStringLiteral("gfx/items")).toByteArray(), before);
    }

    void commandsReachTheOverlay()
    {
        testsupport::TempDataDir dir;
        Database db;
        QString why;
        QVERIFY2(db.open(dir.path(), &why), qPrintable(why));
        MainWindow w(&db);
        GfxWindow &gfx = *w.graphics()->gfxWindow();
        QVERIFY(w.graphics()->runGfxTestCommand(QStringLiteral("gfxtake=1205")));
        const Source *title = overlayNamed(w.overlays()->overlayScene(), -8);
        QVERIFY(title && title->visible);
        QCOMPARE(GfxItem::fromJson(title->path).type, 1205);

        // Type 40 arrives as 26, and the 700 characters are cut to kMaxText on air.
        QVERIFY(w.graphics()->runRemoteGfx(QStringLiteral("take"), 40, QString(700, QLatin1Char('n')), {}, {}));
        QCOMPARE(gfx.onAirItem(2).type, 26); // the remote's type is held to the basic ones
        QCOMPARE(gfx.onAirItem(2).text1.size(), GfxItem::kMaxText);
        // The remote's long text goes on air only; the operator's stored item of the same type
        // does not take it over.
        QVERIFY(gfx.storedItem(26).text1.size() < 100);

        QVERIFY(w.graphics()->runRemoteGfx(QStringLiteral("off2"), 0, {}, {}, {}));
        QVERIFY(!gfx.isOnAir(2));
        // Taken off, the source stays in the scene with visible false, so both the pointer and the
        // flag are checked.
        title = overlayNamed(w.overlays()->overlayScene(), -8);
        QVERIFY(title && !title->visible);

        QVERIFY(w.graphics()->runGfxTestCommand(QStringLiteral("gfxsel=1800")));
        // The first comma ends the field number: field 1, which is text2, becomes "2 | 1". The
        // point for side 0 then makes it "3 | 1".
        QVERIFY(w.graphics()->runGfxTestCommand(QStringLiteral("gfxtext=1,2 | 1")));
        QVERIFY(w.graphics()->runGfxTestCommand(QStringLiteral("sportpoint=0,1")));
        QCOMPARE(gfx.storedItem(1800).text2, QStringLiteral("3 | 1"));
        QVERIFY(w.graphics()->runGfxCommand(QStringLiteral("gfxTake")));
        QVERIFY(gfx.isOnAir(8) && gfx.onAirItem(8).type == 1800);
        QVERIFY(w.graphics()->runGfxTestCommand(QStringLiteral("gfxtake=12")));
        QVERIFY(w.graphics()->runGfxCommand(QStringLiteral("gfxAllOff")));
        QVERIFY(!gfx.anyOnAir());
        // False means the word is not a GFX command at all, unlike a known word with a bad number.
        QVERIFY(!w.graphics()->runGfxTestCommand(QStringLiteral("sceneselect=1")));
        QVERIFY(!w.graphics()->runRemoteGfx(QStringLiteral("spin"), 0, {}, {}, {}));

        w.graphics()->toggleGfxType(1412);
        QVERIFY(gfx.isOnAir(4));
        w.graphics()->toggleGfxType(1412);
        QVERIFY(!gfx.isOnAir(4));
    }

    void quickKeysToggleGfx()
    {
        testsupport::TempDataDir dir;
        Database db;
        QString why;
        QVERIFY2(db.open(dir.path(), &why), qPrintable(why));
        MainWindow w(&db);
        GfxWindow &gfx = *w.graphics()->gfxWindow();
        // The caller owns the menu. The 2 is the key's index, and the choice made below lands in
        // keys()[2].
        std::unique_ptr<QMenu> chooser(w.quickKeys()->quickKeyChooser(2));
        QMenu *menu = chooser->actions().first()->menu();
        QVERIFY(menu && menu->isEnabled());
        QStringList sections;
        for (QAction *a : menu->actions())
            sections.append(a->text());
        QStringList expected;
        // The submenus follow the tab order, not the section numbers, which is why section 1 is
        // found at position 5 below.
        for (int s : kGfxSectionTabOrder)
            expected.append(gfxCategoryName(s));
        QCOMPARE(sections, expected);
        QMenu *intros = menu->actions()[5]->menu();
        QCOMPARE(intros->actions().size(), int(gfxTypesOfSection(1).size()));
        intros->actions()[3]->trigger();
        QCOMPARE(w.quickKeys()->keys()[2].toObject().value("id").toString(), QStringLiteral("gfx:13"));

        w.quickKeys()->runQuickAction(QStringLiteral("gfx:13"));
        QVERIFY(gfx.isOnAir(1));
        QVERIFY(w.quickKeys()->isActionLit(QStringLiteral("gfx:13")));
        // The light goes by the exact type, so another type stays dark while 13 is on air.
        QVERIFY(!w.quickKeys()->isActionLit(QStringLiteral("gfx:12")));
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("gfxKey"))->styleSheet().isEmpty());
        w.quickKeys()->runQuickAction(QStringLiteral("gfx:13"));
        QVERIFY(!gfx.isOnAir(1));
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("gfxKey"))->styleSheet().isEmpty());
        // An unknown type is ignored and puts nothing on air.
        w.quickKeys()->runQuickAction(QStringLiteral("gfx:99"));
        QVERIFY(!gfx.anyOnAir());
    }
};

QTEST_MAIN(TestGfxWindowCommands)
#include "tst_gfxwindowcommands.moc"
