// The command keys of the replay, the outputs, the intros, the playlist,
// breaking news and the prompter: each id, fired as its key fires it, has
// its effect.
#include "studio/app/database.h"
#include "studio/model/studiocontext.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/newsroom/prompter.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// These tests fire the command keys of a real main window and check what each one does to the
// windows behind it. Studio opens a database in a temporary folder, seeds two scenes and only then
// builds the window, so the window starts with both. A test makes its own Studio, calls press()
// with a command id, and reads the result from the area that owns the feature. The members are
// destroyed in reverse order, so the window goes first, while its database, context and folder
// still exist.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> w;
    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.setSetting(QStringLiteral("output/height"), 360);
        db.addScene(QStringLiteral("S1"));
        db.addScene(QStringLiteral("S2"));
        context.setClock(std::make_shared<ManualClock>(1000));
        w = std::make_unique<MainWindow>(&db, &context);
    }
    // Emits the shortcut's own activated() signal, so no key event, focus or window activation is
    // needed. The id must be one that has a shortcut, as the result is used without a check.
    void press(const char *id) { emit w->shortcuts()->commandShortcut(QLatin1String(id))->activated(); }
};

} // namespace

class TestMainWindowToolCommands : public QObject
{
    Q_OBJECT
private slots:
    void breakingNewsKeyOpensTheNewsroom()
    {
        Studio s;
        QWidget *newsroom = s.w->newsroomLink()->newsroomWindow();
        QVERIFY(newsroom && !newsroom->isVisible());
        // The window already exists, hidden, before the press, so the key only has to show it.
        s.press("breakingNews");
        QVERIFY(newsroom->isVisible());
    }

    void replayKeyClicksTheTakeKeyWhileEnabled()
    {
        Studio s;
        QPushButton *take = s.w->findChild<ReplayWindow *>()->takeKey();
        QCOMPARE(s.w->shortcuts()->commandButtons().value(QStringLiteral("replay")), take);
        QSignalSpy clicked(take, &QPushButton::clicked);
        s.press("replay");
        QCOMPARE(clicked.size(), 1);
        take->setEnabled(false);
        // The spy adds up over the whole test, so a count still at 1 means this second press, on a
        // disabled key, clicked nothing.
        s.press("replay");
        QCOMPARE(clicked.size(), 1);
    }

    void prompterKeys()
    {
        Studio s;
        auto *prompter = qobject_cast<Prompter *>(s.w->newsroomLink()->newsroomWindow()->prompter());
        QVERIFY(prompter && !prompter->running());
        s.press("prompterRun");
        QVERIFY(prompter->running());
        s.press("prompterRun");
        QVERIFY(!prompter->running());
        for (int i = 0; i < 12; ++i)
            s.press("prompterFaster");
        QCOMPARE(prompter->speed(), 10); // held at the top
        // One step down from the top reads 9 at once, so the presses beyond the limit were dropped
        // and not saved up.
        s.press("prompterSlower");
        QCOMPARE(prompter->speed(), 9);
    }

    void outputKeyStartsWhatIsSetUp()
    {
        Studio s;
        s.press("output"); // nothing set up: the operator is sent to the settings
        QVERIFY(!s.w->outputs()->outputsRunning());
        QCOMPARE(s.w->statusBar()->currentMessage(),
                 QStringLiteral("Add an address or switch on the screen in Output settings."));
    }

    void playlistKeyStartsAndStops()
    {
        Studio s;
        PlaylistWindow *playlist = s.w->automation()->playlistWindow();
        QVERIFY(playlist);
        // The second scene goes in first, so the 0 expected from current() is a place in the
        // playlist and not a row of the scene list.
        playlist->addItem(s.w->sceneState()->scenes().at(1).id, 10);
        playlist->addItem(s.w->sceneState()->scenes().at(0).id, 10);
        s.press("playlist");
        QCOMPARE(playlist->current(), 0); // from the first item
        s.press("playlist");
        QVERIFY(!playlist->running());
    }

    void introKeysPlayOnlyIntrosThatExist()
    {
        Studio s;
        s.w->intros()->setIntroItems({}); // the first intros deleted
        s.press("intro1"); // no intros: nothing
        QVERIFY(!s.w->intros()->introPlaying());
        s.w->intros()->setIntroItems({IntrosArea::defaultIntroItem()});
        s.press("intro2"); // one intro: the second key does nothing
        // A start may come late from the event loop, so the test gives it time before it checks
        // that none came.
        QTest::qWait(200);
        QVERIFY(!s.w->intros()->introPlaying());
        s.press("intro1");
        QTRY_VERIFY(s.w->intros()->introPlaying());
    }
};

QTEST_MAIN(TestMainWindowToolCommands)
#include "tst_mainwindowtoolcommands.moc"
