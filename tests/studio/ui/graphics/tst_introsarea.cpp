// The intros area on its own: a bare engine, and the sound desk's intro
// state, the status line and the takes after an intro written down.
#include "studio/ui/graphics/introsarea.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/introwindow.h"
#include "studio/sources/capturehub.h"
#include "tests/support/loadbound.h"
#include "tests/support/loglines.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Stub
{
    LiveEngine engine{nullptr, nullptr};
    CaptureHub hub{nullptr};
    QString clip; // the desk's intro clip
    QWidget window;
    QPushButton key;
    std::unique_ptr<IntrosArea> area;
    QStringList statuses;
    QStringList states; // "playing quiet clip" per change of the desk's state
    bool playing = false;
    Scene preview;
    Scene program;
    QStringList takes; // the takes that followed an intro

    Stub()
    {
        preview.id = 2;
        program.id = 1;
        IntrosArea::Host host;
        host.showStatus = [this](const QString &text, int) { statuses << text; };
        host.introClipId = [this] { return clip; };
        host.introPlaying = [this] { return playing; };
        host.setIntroState = [this](bool on, bool quiet, const QString &clip) {
            playing = on;
            this->clip = clip;
            states << QStringLiteral("%1 %2 %3").arg(on).arg(quiet).arg(clip);
        };
        host.refreshInputs = [] {};
        host.selectedScene = [this] { return &preview; };
        host.programScene = [this] { return &program; };
        host.takeRunning = [] { return false; };
        host.cutToProgram = [this] {
            takes << QStringLiteral("cut");
            return true;
        };
        host.takeWithTransition = [this](int kind, int ms) {
            takes << QStringLiteral("transition %1 %2").arg(kind).arg(ms);
            return true;
        };
        host.playStinger = [this](int stinger) {
            takes << QStringLiteral("stinger %1").arg(stinger);
            return true;
        };
        host.addPlacementMenu = [](QMenu *) {};
        area = std::make_unique<IntrosArea>(IntrosArea::Services{&engine, &hub, &window}, std::move(host));
        area->attachWindow(nullptr, &key);
    }
};

QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << a->text();
    return out;
}

} // namespace

class TestIntrosArea : public QObject
{
    Q_OBJECT
private slots:
    void playsAnIntroAndRunsItsEnd();
    void videoIntroEndsWhenItsFilmGivesOut();
    void breakingNewsPlaysTheBuiltInCard();
    void introKeyLitFromThePress();
    void readsTheWindowsList();
    void afterIntroTakesPreview_data();
    void afterIntroTakesPreview();
};

void TestIntrosArea::playsAnIntroAndRunsItsEnd()
{
    Stub s;
    IntroItem video;
    video.name = QStringLiteral("Opening film");
    video.style = 6;
    IntroItem card;
    card.name = QStringLiteral("Logo card");
    card.style = 2;
    card.quiet = true;
    card.after = 1;
    QSignalSpy changed(s.area.get(), &IntrosArea::introItemsChanged);
    s.area->setIntroItems({video, card});
    QCOMPARE(changed.count(), 1);

    QSignalSpy windowFirst(s.area.get(), &IntrosArea::introWindowRequested);
    s.area->playIntroAt(0);
    QCOMPARE(s.statuses, QStringList{QStringLiteral("Choose a video file for this intro first.")});
    QVERIFY(s.states.isEmpty());
    QCOMPARE(windowFirst.count(), 1); // the window where the file is chosen opens

    s.area->playIntroAt(1);
    QCOMPARE(s.states, QStringList{QStringLiteral("1 1 ")});
    std::unique_ptr<QMenu> menu(s.area->introMenu());
    QCOMPARE(menu->parent(), &s.window);
    QCOMPARE(texts(menu.get()).mid(0, 3), (QStringList{"Play: Opening film", "Play: Logo card", "Stop"}));
    QVERIFY(menu->actions().at(1)->isChecked());
    QSignalSpy requested(s.area.get(), &IntrosArea::introWindowRequested);
    menu->actions().at(4)->trigger();
    QCOMPARE(requested.count(), 1);

    s.area->onIntroStateChanged(true);
    QVERIFY(s.key.styleSheet().contains(QStringLiteral("#c62828")));
    s.area->onIntroStateChanged(false);
    QVERIFY(s.key.styleSheet().isEmpty());
    QCOMPARE(s.states.last(), QStringLiteral("0 0 "));
    QCOMPARE(s.takes, QStringList{QStringLiteral("cut")});
}

// A video intro of a film that plays once and breaks off halfway ends there,
// not at the length the film claims, and the event log says why.
void TestIntrosArea::videoIntroEndsWhenItsFilmGivesOut()
{
    QTemporaryDir dir;
    const QString film = dir.filePath(QStringLiteral("film.mp4"));
    if (!testsupport::makeCutFilm(film, 0.5))
        QSKIP("ffmpeg is needed");
    Stub s;
    testsupport::LogLines log;
    IntroItem video;
    video.name = QStringLiteral("Opening film");
    video.style = 6;
    video.media = film;
    s.area->setIntroItems({video});
    const QString id = QStringLiteral("stinger:") + film;
    s.hub.setPlayOnceIds({id});
    s.hub.setWanted({id});
    QTRY_VERIFY_WITH_TIMEOUT(s.hub.videoDuration(id) > 0, testsupport::boundUnderLoad(10000));
    s.area->playIntroAt(0);
    QCOMPARE(s.clip, id);
    QStringList lines;
    QTRY_VERIFY2_WITH_TIMEOUT((lines += log.taken(), lines.filter(film).filter(QStringLiteral("gave out")).size() == 1),
                              qPrintable(lines.join(QLatin1Char('\n'))), testsupport::boundUnderLoad(10000));
    QVERIFY(s.hub.videoState(id).duration - s.hub.videoState(id).position > 2000); // it claims more
    s.engine.stepIntro(1000); // the engine's next frame finds the intro stopped
    QVERIFY(!s.engine.introOnAir());
    QTest::qWait(600);
    QVERIFY(log.taken().filter(film).isEmpty()); // told once
    s.hub.setWanted({});
}

void TestIntrosArea::breakingNewsPlaysTheBuiltInCard()
{
    Stub s;
    s.area->pressBreakingNews();
    QVERIFY(s.area->breakingNews());
    QVERIFY(s.area->introPlaying());
    QCOMPARE(s.states, QStringList{QStringLiteral("1 0 ")});
    const IntroItem builtIn = IntrosArea::defaultIntroItem();
    QCOMPARE(builtIn.title, QStringLiteral("BREAKING NEWS"));
    QCOMPARE(builtIn.style, 33);
}

// The intro key is red from the press that starts an intro, before the
// engine's next tick reports it, until the engine reports its end.
void TestIntrosArea::introKeyLitFromThePress()
{
    Stub s;
    QVERIFY(s.key.styleSheet().isEmpty());
    s.area->pressBreakingNews();
    QVERIFY(s.key.styleSheet().contains(QStringLiteral("#c62828")));
    s.area->onIntroStateChanged(false);
    QVERIFY(s.key.styleSheet().isEmpty());
    IntroItem video;
    video.style = 6; // no file: nothing plays, and the key stays as it is
    s.area->setIntroItems({video});
    s.area->playIntroAt(0);
    QVERIFY(s.key.styleSheet().isEmpty());
}

// With the intro window attached, its list is the one played, its rows are
// played when it asks, and its saves are handed on.
void TestIntrosArea::readsTheWindowsList()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    Stub s;
    IntroWindow window(&db);
    s.area->attachWindow(&window, &s.key);
    QCOMPARE(s.area->introItems().size(), 2); // the first intros
    QSignalSpy handed(s.area.get(), &IntrosArea::introItemsChanged);
    window.addIntro(33, QStringLiteral("News"));
    QVERIFY(handed.count() >= 1);
    QCOMPARE(s.area->introItems().size(), 3);
    emit window.playRequested(2);
    QCOMPARE(window.playingIndex(), 2);
    QCOMPARE(s.states, QStringList{QStringLiteral("1 1 ")});
    // The red key finds the window's news card, in its row.
    s.area->onIntroStateChanged(false);
    s.area->pressBreakingNews();
    QCOMPARE(window.playingIndex(), 2);
}

void TestIntrosArea::afterIntroTakesPreview_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("take"); // empty: none
    QTest::addColumn<QString>("text");
    QTest::newRow("stay") << 0 << "" << "Stay on the same scene";
    QTest::newRow("cut") << 1 << "cut" << "Cut to Preview";
    QTest::newRow("fade") << 2 << "transition 0 1000" << "Fade to Preview";
    QTest::newRow("move") << 3 << "transition 1 1000" << "Move to Preview";
    QTest::newRow("stinger 1") << 4 << "stinger 0" << "Stinger 1 to Preview";
    QTest::newRow("stinger 2") << 5 << "stinger 1" << "Stinger 2 to Preview";
    QTest::newRow("unknown") << 8 << "" << "Stay on the same scene";
}

void TestIntrosArea::afterIntroTakesPreview()
{
    QFETCH(int, action);
    QFETCH(QString, take);
    Stub s;
    QTEST(IntrosArea::afterIntroText(action), "text");
    s.area->runAfterIntro(action);
    QCOMPARE(s.takes, take.isEmpty() ? QStringList() : QStringList{take});
    // Preview already on Program: nothing.
    s.takes.clear();
    s.program.id = s.preview.id;
    s.area->runAfterIntro(action);
    QVERIFY(s.takes.isEmpty());
}

QTEST_MAIN(TestIntrosArea)
#include "tst_introsarea.moc"
