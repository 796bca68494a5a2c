// The transitions panel on its own: a test database, an engine that never
// starts and a stub of the window's takes, with no main window.
#include "studio/ui/scenes/transitionsarea.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/model/scene.h"
#include "studio/model/studiocontext.h"
#include "tests/support/tempdatadir.h"

#include <QFontMetrics>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace {

// Holds what the panel needs and records what it asks of its host. The area is declared last, so
// it is destroyed first, while the engine, database and window it points to still exist.
struct Panel
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    LiveEngine engine{nullptr, nullptr};
    QWidget window;
    // Its id, 7, differs from programId, 0, so Preview and Program count as two scenes.
    Scene preview;
    qint64 programId = 0;
    bool allowTake = true;
    QStringList asked; // the transitions canTake was asked about
    QList<QList<int>> takes; // kind, length, stinger slot
    QList<double> sound;
    int saves = 0;
    int cuts = 0;
    std::unique_ptr<TransitionsArea> area;

    Panel()
    {
        db.open(dir.subdir(QStringLiteral("data")), nullptr);
        preview.id = 7;
        preview.name = QStringLiteral("Blue");
    }

    // Kept apart from the constructor so that a test can store settings before the area exists.
    // The callbacks capture this, so a Panel must stay where it was made.
    void make()
    {
        TransitionsArea::Host host;
        host.selectedScene = [this] { return &preview; };
        host.programSceneId = [this] { return programId; };
        // Follows the engine, not the takes list: a library take or the T-bar makes this true,
        // while a take handed to the stub below does not.
        host.takeRunning = [this] { return engine.transitionRunning(); };
        host.canTake = [this](const QString &name) {
            asked << name;
            return allowTake;
        };
        // Only notes the request and reports success; nothing starts to run.
        host.takeWithTransition = [this](int kind, int ms, int slot) {
            takes.append({kind, ms, slot});
            return true;
        };
        host.cutToProgram = [this] {
            ++cuts;
            return true;
        };
        host.followTakeSound = [this](double mix) { sound << mix; };
        host.saveSettings = [this] { ++saves; };
        host.refreshInputs = [] {};
        host.airClockRunning = [] { return false; };
        host.liveTimerText = [] { return QStringLiteral("00:00:00"); };
        host.airInfo = [] { return nullptr; };
        area = std::make_unique<TransitionsArea>(TransitionsArea::Services{&context, &db, &engine, &window},
                                                 std::move(host));
        // The panel's widgets become children of the window, which then owns them.
        area->build()->setParent(&window);
    }
};

} // namespace

class TestTransitionsArea : public QObject
{
    Q_OBJECT
private slots:
    void storedSlotsReadBackAndSave();
    void slotKeyNamesTheStyleWhole();
    void tbarInHand();
    void takeWordsAskTheTakes_data();
    void takeWordsAskTheTakes();
};

void TestTransitionsArea::storedSlotsReadBackAndSave()
{
    Panel p;
    const int last = int(transitionRegistry().size()) - 1;
    // Setting names count from one while slots count from zero: "style2" belongs to slot 1, and
    // slot 0 uses the plain "transition/style".
    p.db.setSetting(QStringLiteral("transition/style2"), 5);
    p.db.setSetting(QStringLiteral("transition/libraryMs2"), 700);
    p.db.setSetting(QStringLiteral("transition/style3"), last + 40); // beyond the registry
    p.db.setSetting(QStringLiteral("transition/stinger1"), QStringLiteral("clip.mov")); // not built in
    p.make();
    p.area->load(p.db);
    QCOMPARE(p.area->libraryStyle(1), 5);
    QCOMPARE(p.area->libraryMs(1), 700);
    // An index past the end is held to the last style, and a stinger that is not built in falls
    // back to "builtin:0".
    QCOMPARE(p.area->libraryStyle(2), last);
    QCOMPARE(p.area->stinger(0), QStringLiteral("builtin:0"));
    QVERIFY(p.area->libraryKey(1)->toolTip().contains(QString::fromLatin1(transitionRegistry()[5].name)));

    p.area->setLibrarySlot(0, 3, 1500);
    // Changing style and length together saves once, not twice.
    QCOMPARE(p.saves, 1);
    QList<QPair<QString, QVariant>> values;
    p.area->appendSettingsValues(&values);
    QStringList keys;
    for (const auto &[key, value] : values)
        keys << key;
    QCOMPARE(keys, (QStringList{"transition/fadeMs", "transition/moveMs", "transition/libraryMs", "transition/style",
                                "transition/libraryMs2", "transition/style2", "transition/libraryMs3",
                                "transition/style3", "transition/stinger1", "transition/stinger2"}));
    // Places 2 and 3 are "transition/libraryMs" and "transition/style", the values of slot 0 just
    // set to 1500 and 3.
    QCOMPARE(values[2].second.toInt(), 1500);
    QCOMPARE(values[3].second.toInt(), 3);

    // The slot takes with its own style and length through the engine.
    QVERIFY(p.area->takeLibrary(0));
    QVERIFY(p.engine.transitionRunning());
    // The library take asked for permission once, by the name of the scene in Preview, and did not
    // go through the host's takeWithTransition.
    QCOMPARE(p.asked, QStringList{QStringLiteral("Blue")});
    // A stinger key asks the window for the take.
    QVERIFY(p.area->playStinger(1));
    QCOMPARE(p.takes.size(), 1);
    // Kind 2 is a stinger and the last value its slot, counted from zero. The request is passed on
    // although the engine is still running the library take: it is the host's part to refuse it.
    QCOMPARE(p.takes[0][0], 2);
    QCOMPARE(p.takes[0][2], 1);
}

// A slot's key reads "<category> <name>" whole: on one line where it fits
// 92 pixels, else on two lines in smaller letters, each within the key; its
// tool tip holds the whole text too.
void TestTransitionsArea::slotKeyNamesTheStyleWhole()
{
    const QList<TransitionStyle> &registry = transitionRegistry();
    const auto whole = [&registry](int style) {
        return QStringLiteral("%1 %2").arg(QString::fromUtf8(registry[style].family),
                                           QString::fromUtf8(registry[style].name));
    };
    Panel p;
    p.make();
    p.area->load(p.db);
    QToolButton *key = p.area->libraryKey(0);
    // Shown for real, because the key's width and height are measured below and need a finished
    // layout.
    key->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(key->window()));
    const QFontMetrics usual(key->font());
    int longest = 0;
    // Finds the style whose full text is widest in the key's usual font.
    for (int i = 1; i < int(registry.size()); ++i)
        if (usual.horizontalAdvance(whole(i)) > usual.horizontalAdvance(whole(longest)))
            longest = i;
    // Checks the premise first: if the widest text fitted 92 pixels, the two-line case would never
    // be tried.
    QVERIFY2(usual.horizontalAdvance(whole(longest)) > 92, qPrintable(whole(longest)));
    for (const int style : {0, longest}) {
        p.area->setLibrarySlot(0, style, 1000);
        QCoreApplication::processEvents();
        const QString text = key->text();
        // A line break may only stand where a space was, so putting the space back must give the
        // full text.
        QCOMPARE(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), whole(style));
        // The font is read again for each style, as the key may have changed to smaller letters.
        const QFontMetrics fm(key->font());
        for (const QString &line : text.split(QLatin1Char('\n')))
            QVERIFY2(fm.horizontalAdvance(line) <= key->contentsRect().width(), qPrintable(line));
        // Each line break adds one line spacing to the height of a single line, so two lines need
        // lineSpacing() + height().
        QVERIFY(text.count(QLatin1Char('\n')) * fm.lineSpacing() + fm.height() <= key->height());
        QCOMPARE(key->toolTip(), QStringLiteral("%1. Click to run it, or choose another from the arrow.").arg(whole(style)));
    }
    // The loop ends on the widest style, so the key must have a break now.
    QVERIFY(key->text().contains(QLatin1Char('\n')));
}

void TestTransitionsArea::tbarInHand()
{
    Panel p;
    p.make();
    QSlider *tbar = p.area->tbar();
    // With the host refusing, moving the bar must neither mark a manual take nor start the engine.
    p.allowTake = false;
    p.area->moveTbar(300); // refused: not in hand
    QVERIFY(!p.area->manualTake());
    QVERIFY(!p.engine.transitionRunning());

    p.allowTake = true;
    p.area->moveTbar(300);
    QVERIFY(p.area->manualTake());
    QVERIFY(p.engine.transitionRunning());
    p.area->refreshTakeKeys(); // a take runs: the keys wait, the bar in hand does not
    QVERIFY(!p.area->takeKeys().first()->isEnabled());
    QVERIFY(tbar->isEnabled());

    // The engine's steps move the sound, never the bar in the operator's hand.
    tbar->setValue(300);
    // The engine's signals are sent by hand, so the test needs no running engine. The two numbers
    // differ on purpose: 0.5, the second, is the one that must reach the sound.
    emit p.engine.transitionProgress(0.6, 0.5);
    QCOMPARE(p.sound, QList<double>{0.5});
    QCOMPARE(tbar->value(), 300);
    emit p.engine.transitionFinished(true);
    QVERIFY(!p.area->manualTake());
    QCOMPARE(tbar->value(), 0);
    // An automatic take is followed by the bar.
    emit p.engine.transitionProgress(0.25, 0.25);
    // The bar runs from 0 to 1000, so a progress of 0.25 puts it at 250.
    QCOMPARE(tbar->value(), 250);
}

void TestTransitionsArea::takeWordsAskTheTakes_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("cuts");
    QTest::addColumn<QList<int>>("take"); // kind, length, stinger slot; empty for none

    QTest::newRow("cut") << QStringLiteral("cut") << true << 1 << QList<int>{};
    // In the expected takes, kind 0 is the fade, 1 the move and 2 a stinger; slot -1 means no
    // stinger. The capital letter shows that case does not matter.
    QTest::newRow("Fade") << QStringLiteral("Fade") << true << 0 << QList<int>{0, 400, -1};
    QTest::newRow("move") << QStringLiteral("move") << true << 0 << QList<int>{1, 400, -1};
    // Words count stingers from one and slots from zero, so "stinger2" asks for slot 1.
    QTest::newRow("stinger2") << QStringLiteral("stinger2") << true << 0 << QList<int>{2, 400, 1};
    // A word that is unknown or malformed must be turned down and must not fall back to a cut or
    // some default take.
    QTest::newRow("unknown") << QStringLiteral("wipe") << false << 0 << QList<int>{};
    QTest::newRow("bad style") << QStringLiteral("style:x") << false << 0 << QList<int>{};
}

void TestTransitionsArea::takeWordsAskTheTakes()
{
    QFETCH(QString, word);
    QFETCH(bool, taken);
    QFETCH(int, cuts);
    QFETCH(QList<int>, take);
    Panel p;
    p.make();
    QCOMPARE(p.area->takeByWord(word, 400), taken);
    QCOMPARE(p.cuts, cuts);
    // An empty row means that no take was asked for at all; otherwise exactly one is expected.
    QCOMPARE(p.takes, take.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{take});
}

QTEST_MAIN(TestTransitionsArea)
#include "tst_transitionsarea.moc"
