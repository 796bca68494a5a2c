// The replay window over a real replay store filled with synthetic frames,
// driven on a manual clock; what it sends on air is read from the engine's
// replay stage.
#include "common/translator.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/liveengineclock.h"
#include "studio/engine/receiver.h"
#include "studio/model/studioclock.h"
#include "studio/ui/onair/replaymonitor.h"
#include "studio/ui/onair/replaytimeline.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/keywalk.h"
#include "tests/support/freeport.h"
#include "tests/support/loopbacksender.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/studiowindow.h"
#include "tests/support/tempdatadir.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <mutex>
#include <thread>

namespace {

// The synthetic recording spans 10 s. At one picture every 40 ms the last falls exactly on kLast
// (10000 / 40 = 250 steps), so tests can expect frame times without rounding.
constexpr qint64 kFirst = 1000;
constexpr qint64 kLast = 11000;

void fill(ReplayBuffer &store)
{
    for (qint64 ms = kFirst; ms <= kLast; ms += 40) {
        QImage picture(160, 90, QImage::Format_RGB32);
        // Red rises by one from picture to picture, from 25 at 1000 ms to 26 at 1040 ms, and wraps
        // at 256, so neighbouring pictures differ.
        picture.fill(QColor(int(ms / 40) % 256, int(ms / 7) % 256, 90));
        store.add(picture, ms);
        while (!store.idle()) // the store drops pictures beyond a short queue
            std::this_thread::yield();
    }
}

// A replay window on a bare engine, with time moved by hand. The window is declared last and so
// goes first, while the engine and database it was given pointers to still exist. The clock starts
// at 100000 although the frames end at 11000: moments in the recording are counted from the newest
// kept frame, not from this clock.
struct Rig
{
    testsupport::TempDataDir dir;
    Database database;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100000);
    LiveEngine engine{nullptr, nullptr};
    std::unique_ptr<ReplayWindow> window;

    explicit Rig(const QList<QPair<QString, QVariant>> &settings = {}, bool kept = true)
    {
        QString why;
        database.open(dir.path(), &why);
        // Written before the window is built, so that it finds them as if left by an earlier run.
        for (const auto &[key, value] : settings)
            database.setSetting(key, value);
        window = std::make_unique<ReplayWindow>(&database, &engine);
        window->setClock(clock);
        window->setSpillFolder(dir.subdir(QStringLiteral("cache")));
        if (kept)
            fill(engine.programReplayStore());
    }
    bool ready()
    {
        // False after the wait's time limit, so callers wrap it in QVERIFY rather than carry on
        // with pictures still being stored.
        return QTest::qWaitFor([this] { return engine.programReplayStore().idle(); });
    }
    // The clip the engine put on air, as "first..last@speed", or "" for none.
    QString onAir()
    {
        // No timer steps the replay stage for these checks. Stepping it here with the rig's clock
        // puts a replay the window handed over on air, and after an advance() moves it on. Asking
        // is therefore not a plain read.
        engine.stepReplay(clock->steadyMillis());
        const ReplayClip *clip = engine.clipOnAir();
        if (!clip)
            return {};
        // The times are those of the first and last frames in the clip, and the speed is a
        // fraction: 50 % reads as 0.5.
        return QStringLiteral("%1..%2@%3").arg(clip->frames.first().ms).arg(clip->frames.last().ms).arg(clip->speed);
    }
    void run(const QStringList &words)
    {
        for (const QString &w : words)
            window->runCommand(w);
    }
    QLabel *keepLabel() { return window->findChild<QLabel *>(QStringLiteral("keepLabel")); }
};

void press(QWidget *w, double x, Qt::MouseButtons held, QEvent::Type type)
{
    // As in Qt's own events, a move names no button as its cause and carries the buttons held down
    // apart from that. The position may lie outside the widget, as it does when a drag leaves it.
    QMouseEvent event(type, QPointF(x, 30), w->mapToGlobal(QPointF(x, 30)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    // Sent, not posted, so the widget's callbacks have run by the time press() returns.
    QCoreApplication::sendEvent(w, &event);
}


// One Program picture as the engine handed it on: when, the source frame it
// shows (fractional while two frames are blended), and whether the tag is up.
struct ProgramSample
{
    qint64 ns = 0;
    double frame = 0;
    bool tagged = false;
};

// Frame n of the test film is a flat grey of 20 + 8 x n, so a pixel tells which frame is on
// screen. The film's last frame, 28, gives 244, which still fits in 8 bits.
constexpr int kGreyBase = 20;
constexpr int kGreyStep = 8;

// How long each source frame stays on: from the first picture nearest to
// frame n to the first nearest to n + 1, over runs of consecutive frames.
QList<double> holdsMs(const QList<ProgramSample> &samples)
{
    QList<double> holds;
    int shown = -1;
    qint64 since = 0;
    for (const ProgramSample &s : samples) {
        // A blend counts as the nearer frame: 4.4 is still frame 4 and 4.6 is already frame 5.
        // This puts the change in the middle of the blend on both sides of a hold, so blending
        // does not stretch or shorten it.
        const int n = int(std::lround(s.frame));
        if (n == shown)
            continue;
        // A hold counts when the very next frame follows. Any other jump, such as 28 back to 0 or
        // a frame left out, drops what was gathered so far, so the result comes from one unbroken
        // run.
        if (shown >= 0 && n == shown + 1)
            holds.append((s.ns - since) / 1e6);
        else if (shown >= 0)
            holds.clear(); // the file started again: keep the last run only
        shown = n;
        since = s.ns;
    }
    // The last frame seen has no end yet and was not added either, so what remains are holds with
    // both ends observed.
    if (!holds.isEmpty())
        holds.removeFirst(); // entered mid-hold
    return holds;
}

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    // An empty list gives 0 instead of a division by zero; the callers check the number of holds
    // as well.
    return values.isEmpty() ? 0 : sum / values.size();
}

} // namespace

// Each slot builds its own window, so no state passes from one test to the next. Most use a Rig
// and its manual clock; the last three open the whole MainWindow and run in real time, which is
// why they wait with generous limits and compare with tolerances.
class TestReplayWindow : public QObject
{
    Q_OBJECT
private slots:
    void relativeText_data()
    {
        QTest::addColumn<qint64>("d");
        QTest::addColumn<QString>("text");
        // The value is the distance in milliseconds from the newest moment. Up to 50 ms behind
        // still counts as live, because it would round to less than a tenth; -51 is shown as -0.1
        // s. Positive distances are live too.
        QTest::newRow("-50 is live") << qint64(-50) << "LIVE";
        QTest::newRow("-51") << qint64(-51) << "-0.1 s";
        QTest::newRow("-12.3 s") << qint64(-12300) << "-12.3 s";
        QTest::newRow("ahead") << qint64(400) << "LIVE";
    }
    void relativeText()
    {
        QFETCH(qint64, d);
        QFETCH(QString, text);
        QCOMPARE(relativeTimeText(d), text);
    }

    // With nothing kept the keys that act on it are greyed; each comes on as
    // there is something for it: a kept moment, a chosen part, a highlight.
    void keysGreyUntilTheyCanAct()
    {
        Rig rig({}, false);
        rig.window->show();
        auto key = [&rig](const QString &text) { return testsupport::pushButtonReading(rig.window.get(), text); };
        const QStringList kept{"Mark (M)", "IN (I)", "OUT (O)", "Save as highlight", "On air: IN to OUT", "Preview"};
        const QStringList highlight{"Play all as a reel", "On air", "Remove"};
        // "Clear" stands apart from both lists: it needs neither kept frames nor a highlight but a
        // chosen part.
        for (const QString &text : kept + highlight + QStringList{"Clear"}) {
            // The key is looked up by its text, so this confirms it was found before the next line
            // uses the pointer.
            QVERIFY2(key(text), qPrintable(text));
            QTRY_VERIFY2(!key(text)->isEnabled(), qPrintable(text));
        }
        fill(rig.engine.programReplayStore());
        QVERIFY(rig.ready());
        // Nothing here calls refresh(), so the shown window has to notice the filled store by
        // itself; hence the polling.
        for (const QString &text : kept)
            QTRY_VERIFY2(key(text)->isEnabled(), qPrintable(text));
        QVERIFY(!key("Clear")->isEnabled());
        // An IN without an OUT is already a chosen part, enough for "Clear" to have something to
        // undo.
        key("IN (I)")->click();
        QVERIFY(key("Clear")->isEnabled());
        key("Clear")->click();
        QVERIFY(!key("Clear")->isEnabled());
        for (const QString &text : highlight)
            QVERIFY2(!key(text)->isEnabled(), qPrintable(text));
        // With nothing chosen the last stretch of the set length is saved. The test picks no row,
        // so the highlight keys must come on, and Remove must work, on the highlight just made.
        key("Save as highlight")->click();
        auto *list = rig.window->findChild<QListWidget *>(QStringLiteral("highlights"));
        QCOMPARE(list->count(), 1);
        for (const QString &text : highlight)
            QVERIFY2(key(text)->isEnabled(), qPrintable(text));
        key("Remove")->click();
        QCOMPARE(list->count(), 0);
        for (const QString &text : highlight)
            QVERIFY2(!key(text)->isEnabled(), qPrintable(text));
    }

    // With the programme kept, each key shows its work: a marker, the chosen
    // part's times, the preview in the monitor, a highlight, the replay on air.
    void keysActOnWhatIsKept_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("seen"); // a pattern of what it reads
        // The marker carries a time of day, which differs from run to run, so the pattern asks for
        // digits alone.
        QTest::newRow("mark") << QString("Mark (M)") << QString("markers") << QString(R"(M1   \d\d:\d\d:\d\d   PGM)");
        // IN pressed while following live falls on the newest frame. The part is open-ended from
        // there and so 0.0 s long.
        QTest::newRow("in") << QString("IN (I)") << QString("chosen") << QString("Chosen: 0.0 s, from LIVE to now");
        // OUT falls on 11000 and no IN is set, so the part begins the set length of 10 s earlier,
        // at 1000, which reads as -10.0 s.
        QTest::newRow("out") << QString("OUT (O)") << QString("chosen")
                             << QString("Chosen: 10.0 s, from -10.0 s to LIVE");
        QTest::newRow("preview") << QString("Preview") << QString("monitor") << QString("Stop preview PREVIEW");
        QTest::newRow("save") << QString("Save as highlight") << QString("highlights")
                              << QString("Highlight 1   PGM   10.0 s   50%");
        QTest::newRow("on air") << QString("On air: IN to OUT") << QString("back")
                                << QString("Back to live on, 1000..11000@0.5");
    }
    void keysActOnWhatIsKept()
    {
        QFETCH(QString, key);
        QFETCH(QString, reads);
        QFETCH(QString, seen);
        Rig rig;
        QVERIFY(rig.ready());
        rig.window->show();
        rig.window->refresh();
        auto button = [&rig](const QString &text) { return testsupport::pushButtonReading(rig.window.get(), text); };
        // Turns whichever part of the window the row names into one string. For a list this is the
        // text of its single entry, or else the number of entries, so an empty list reads "0" and
        // cannot match a pattern by accident.
        auto read = [&]() -> QString {
            if (reads == QLatin1String("markers") || reads == QLatin1String("highlights")) {
                auto *list = rig.window->findChild<QListWidget *>(reads);
                return list->count() == 1 ? list->item(0)->text() : QString::number(list->count());
            }
            if (reads == QLatin1String("chosen")) {
                for (QLabel *label : rig.window->findChildren<QLabel *>())
                    if (label->text().startsWith(QLatin1String("Chosen:")))
                        return label->text();
                return {};
            }
            // During a preview the key itself changes its text to "Stop preview". As long as no
            // key reads so, the answer is an empty string.
            if (reads == QLatin1String("monitor"))
                return button(QStringLiteral("Stop preview"))
                    ? QStringLiteral("Stop preview ") + rig.window->monitor()->badgeText
                    : QString();
            const bool back = button(QStringLiteral("Back to live"))->isEnabled(); // before the engine's tick
            // Here the state of the key was taken first on purpose: onAir() steps the engine, and
            // the key has to be lit by the window's own doing.
            return QStringLiteral("Back to live %1, %2").arg(back ? "on" : "off", rig.onAir());
        };
        // The pattern must not fit before the click; otherwise a match afterwards would prove
        // nothing. Anchoring makes it cover the whole text, not a piece of it.
        QVERIFY(!QRegularExpression(QRegularExpression::anchoredPattern(seen)).match(read()).hasMatch());
        QVERIFY2(button(key)->isEnabled(), qPrintable(key));
        button(key)->click();
        // read() runs again on every try, and for the "on air" row each of those runs also steps
        // the engine.
        QTRY_VERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(seen)).match(read()).hasMatch(),
                     qPrintable(read()));
    }

    // Switched off, keeping empties every store: the keys that act on it grey
    // at once and say why, and come on again as frames are kept.
    void keptKeysSayWhyTheyAreGreyed()
    {
        Rig rig;
        QVERIFY(rig.ready());
        rig.window->show();
        rig.window->refresh();
        const QList<QPair<QString, QString>> keys{{"Mark (M)", "Marks this moment"},
                                                  {"IN (I)", "The chosen part starts here"},
                                                  {"OUT (O)", "The chosen part ends here"},
                                                  {"Save as highlight",
                                                   "Keeps the chosen part, with its angle and "
                                                   "speed, in the highlights"},
                                                  {"On air: IN to OUT", "Shows the chosen part on air (Enter)"},
                                                  {"Preview", "Plays the chosen part here only, not on air (Space)"}};
        // Gives the tool tip of a key in the expected state, and a telling text for one that is
        // not. A single comparison with a list of tips thus checks both state and wording, and a
        // failure names the key.
        auto tips = [&rig, &keys](bool enabled) {
            QStringList out;
            for (const auto &[text, tip] : keys) {
                QPushButton *key = testsupport::pushButtonReading(rig.window.get(), text);
                out << (key->isEnabled() == enabled ? key->toolTip() : text + QStringLiteral(" greyed wrongly"));
            }
            return out;
        };
        QStringList own;
        for (const auto &[text, tip] : keys)
            own << tip;
        QCOMPARE(tips(true), own);
        QCheckBox *keep = nullptr;
        // The box is found by the text the user reads; if that text changes, the check below fails
        // instead of the test using a null pointer.
        for (QCheckBox *box : rig.window->findChildren<QCheckBox *>())
            if (box->text() == QStringLiteral("Keep the last seconds"))
                keep = box;
        QVERIFY(keep);
        keep->click();
        // Compared without waiting: the store is emptied and the keys are greyed within the click
        // itself.
        QCOMPARE(tips(false),
                 QStringList(keys.size(),
                             QStringLiteral("Nothing is being kept. Switch on \u201cKeep the last "
                                            "seconds\u201d.")));
        QCOMPARE(rig.keepLabel()->text(), QStringLiteral("Nothing is being kept."));
        keep->click();
        // Switching on again does not bring the old frames back. The keys stay grey, but for
        // another reason: keeping is on and the store is still empty.
        QCOMPARE(tips(false), QStringList(keys.size(), QStringLiteral("Nothing has been kept yet.")));
        fill(rig.engine.programReplayStore());
        QVERIFY(rig.ready());
        // The keys' own tips must return along with their enabled state, not just the state.
        QTRY_COMPARE(tips(true), own);
    }

    // "Back to live" lights as a replay is handed over, before the engine's
    // report; pressed, it greys at once, also for one not on air yet.
    void backToLiveFromTheHandOver()
    {
        Rig rig;
        QVERIFY(rig.ready());
        rig.window->show();
        QPushButton *back = testsupport::pushButtonReading(rig.window.get(), QStringLiteral("Back to live"));
        QVERIFY(!back->isEnabled());
        testsupport::pushButtonReading(rig.window.get(), QStringLiteral("ON AIR: the last 10 s"))->click();
        // Checked before the engine has been stepped or any event handled, so the light can come
        // only from the window's hand-over.
        QVERIFY(back->isEnabled());
        back->click();
        QVERIFY(!back->isEnabled());
        // This steps the engine after the withdrawal. A replay that had merely been greyed out in
        // the window, but was still waiting in the engine, would go on air here.
        QCOMPARE(rig.onAir(), QString());
        // Reports from the engine that were queued meanwhile arrive now and must not light the key
        // again.
        QCoreApplication::processEvents();
        QVERIFY(!back->isEnabled());
    }

    // A message in the keep label stays to be read through the refreshes, then
    // the kept figures come back.
    void messagesStayToBeRead()
    {
        Rig rig({}, false);
        rig.window->show();
        rig.window->refresh();
        QCOMPARE(rig.keepLabel()->text(), QStringLiteral("Kept: 0 s, 0 MB"));
        testsupport::pushButtonReading(rig.window.get(), QStringLiteral("ON AIR: the last 10 s"))->click();
        const QString message = QStringLiteral("Nothing has been kept for this moment.");
        QCOMPARE(rig.keepLabel()->text(), message);
        // The limit is tested from both sides: one millisecond before kMessageMs the message still
        // stands through a refresh, and at exactly kMessageMs the next refresh puts the figures
        // back.
        rig.clock->advance(ReplayWindow::kMessageMs - 1);
        rig.window->refresh();
        QCOMPARE(rig.keepLabel()->text(), message);
        rig.clock->advance(1);
        rig.window->refresh();
        QCOMPARE(rig.keepLabel()->text(), QStringLiteral("Kept: 0 s, 0 MB"));
    }

    // A press cues; up to 4 px of movement is still a click; beyond the
    // track the time clamps to the kept range.
    void timelineCuesAndChooses()
    {
        ReplayTimeline timeline;
        timeline.resize(220, 64); // track 10..210
        timeline.start = kFirst;
        timeline.end = kLast;
        timeline.empty = false;
        // The track is 200 px wide for 10000 ms, so a pixel is 50 ms: x 110 lies 100 px into the
        // track, and 1000 + 100 x 50 = 6000.
        QCOMPARE(timeline.timeToX(6000), 110.0);
        QCOMPARE(timeline.xToTime(110), qint64(6000));
        QList<qint64> cues;
        QList<QPair<qint64, qint64>> chosen;
        timeline.onCue = [&](qint64 t) { cues.append(t); };
        timeline.onChoose = [&](qint64 a, qint64 b) { chosen.append({a, b}); };
        press(&timeline, 110, Qt::LeftButton, QEvent::MouseButtonPress);
        // Four pixels is the most that still passes for an unsteady click: neither a part is
        // chosen nor a second cue sent.
        press(&timeline, 114, Qt::LeftButton, QEvent::MouseMove);
        QCOMPARE(cues, (QList<qint64>{6000}));
        QVERIFY(chosen.isEmpty());
        press(&timeline, 90, Qt::NoButton, QEvent::MouseMove); // hovering does nothing
        QVERIFY(chosen.isEmpty());
        // The drag is measured from the press at 6000, not from the last position, and the hover
        // before did not end it. Position 500 lies beyond the track's right end and is taken as
        // the newest time.
        press(&timeline, 500, Qt::LeftButton, QEvent::MouseMove);
        QCOMPARE(chosen, (QList<QPair<qint64, qint64>>{{6000, kLast}}));
        // Dragging back over the starting point swaps the ends, so onChoose still gets the earlier
        // time first: 1000 to 6000.
        press(&timeline, -40, Qt::LeftButton, QEvent::MouseMove);
        QCOMPARE(chosen.last(), (QPair<qint64, qint64>{kFirst, 6000}));
        // A drag also moves the cue to where the pointer is. Together with the press that makes
        // three cues, 6000, 11000 and 1000, the number compared at the end.
        QCOMPARE(cues.last(), kFirst);
        // An empty timeline has no times to offer, so the press that follows must leave the count
        // of cues as it was.
        timeline.empty = true;
        press(&timeline, 110, Qt::LeftButton, QEvent::MouseButtonPress);
        QCOMPARE(cues.size(), 3);
    }

    void chosenPart_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<qint64>("in");
        QTest::addColumn<qint64>("out");
        QTest::addColumn<QString>("onAir");
        // The words give offsets in milliseconds from the newest frame, the expected values are
        // times in the store, and -1 stands for not set. So in=-6000 is expected as 11000 - 6000 =
        // 5000.
        QTest::newRow("nothing: the last length")
            << QStringList{} << qint64(-1) << qint64(-1) << QString("1000..11000@0.5");
        QTest::newRow("in at newest") << QStringList{"in=0"} << kLast << qint64(-1) << QString();
        // OUT is at 9000 and the set length of 10 s would put IN at -1000, before anything was
        // kept, so it is moved up to the first frame at 1000.
        QTest::newRow("out without in, not before the first")
            << QStringList{"out=-2000"} << kFirst << qint64(9000) << QString("1000..9000@0.5");
        QTest::newRow("in and out") << QStringList{"in=-6000", "out=-2000", "speed=25"} << qint64(5000) << qint64(9000)
                                    << QString("5000..9000@0.25");
        // IN moves to 8000 while OUT is at 7000. Instead of a part running backwards OUT is
        // forgotten, and the replay runs on to the newest frame.
        QTest::newRow("in at or after out clears out") << QStringList{"in=-6000", "out=-4000", "in=-3000"}
                                                       << qint64(8000) << qint64(-1) << QString("8000..11000@0.5");
        // Parts of 200 ms here and 100 ms in the next row are refused: IN and OUT stay as set, but
        // nothing goes on air.
        QTest::newRow("too short") << QStringList{"in=-6000", "out=-5800"} << qint64(5000) << qint64(5200) << QString();
        QTest::newRow("in only at newest is too short")
            << QStringList{"in=-100"} << qint64(10900) << qint64(-1) << QString();
    }
    void chosenPart()
    {
        QFETCH(QStringList, words);
        QFETCH(qint64, in);
        QFETCH(qint64, out);
        QFETCH(QString, onAir);
        Rig rig;
        QVERIFY(rig.ready());
        rig.run(words);
        QCOMPARE(rig.window->inTime(), in);
        QCOMPARE(rig.window->outTime(), out);
        // Setting IN and OUT by command must not move the picture to a cue; -1 means none is set.
        QCOMPARE(rig.window->cueTime(), qint64(-1));
        rig.window->runCommand(QStringLiteral("onair"));
        QCOMPARE(rig.onAir(), onAir);
        // A refusal has to be explained in the label. An empty result where a part was chosen is
        // the case in which that message is due.
        if (onAir.isEmpty() && in >= 0)
            QCOMPARE(rig.keepLabel()->text(), QStringLiteral("The chosen part is too short."));
    }

    void secondsInTheLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("length");
        QTest::newRow("en") << "en" << "60 s" << "10 s";
        QTest::newRow("ru") << "ru" << "60 с" << "10 с";
        QTest::newRow("hy") << "hy" << "60 վ" << "10 վ";
    }

    // The seconds kept and the replay lengths read in the window's language.
    void secondsInTheLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, kept);
        QFETCH(QString, length);
        testsupport::TempDataDir dir;
        Translator translator;
        // English is the language of the texts in the code, so a failed load is accepted for it;
        // for the others it would make the test meaningless.
        QVERIFY(translator.load(code, QStringLiteral("studio")) || code == QLatin1String("en"));
        QCoreApplication::installTranslator(&translator);
        LiveEngine engine(nullptr, nullptr);
        ReplayWindow window(nullptr, &engine);
        // The translator is in place just while the window is built, so the texts read below must
        // have been translated in the constructor. It is also taken out before the checks that can
        // end the test early, so no language leaks into the next row.
        QCoreApplication::removeTranslator(&translator);
        QStringList seconds;
        for (QSpinBox *box : window.findChildren<QSpinBox *>())
            seconds << box->text();
        QVERIFY2(seconds.contains(kept), qPrintable(seconds.join(u'|')));
        QStringList keys;
        for (QToolButton *b : window.findChildren<QToolButton *>())
            keys << b->text();
        QVERIFY2(keys.contains(length), qPrintable(keys.join(u'|')));
    }

    void emptyStoreChangesNothing()
    {
        testsupport::TempDataDir dir;
        LiveEngine engine(nullptr, nullptr);
        // The window is given no database here, so it has to do with its defaults and do without
        // storing.
        ReplayWindow window(nullptr, &engine);
        window.runCommand(QStringLiteral("in=0"));
        window.runCommand(QStringLiteral("mark"));
        window.saveHighlight();
        window.startPreview();
        QCOMPARE(window.inTime(), qint64(-1));
        QVERIFY(window.highlights().isEmpty() && !window.previewing());
        // Asking for a moment by time, not by a chosen part, is refused with its own message when
        // the store has nothing there.
        window.playMoment(5000);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("keepLabel"))->text(),
                 QStringLiteral("Nothing has been kept for this moment."));
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("state");
        // The angle in a word counts from 1, so angle 2 fills the second of the four places in the
        // stored list. Angle 0 stands for none of the four being chosen.
        QTest::newRow("angle with source") << QStringList{"angle=2,camera:b"}
                                           << "angle 2 sources [\"\",\"camera:b\",\"\",\"\"] speed 50 marks 0 look 2,0";
        // Without a source the word clears that place, and as the angle shown has just lost its
        // source, the window falls back to angle 0.
        QTest::newRow("angle alone removes its source")
            << QStringList{"angle=2,camera:b", "angle=2"}
            << "angle 0 sources [\"\",\"\",\"\",\"\"] speed 50 marks 0 look 2,0";
        // Number 9 has no place in the list. It leads back to angle 0 but leaves the source stored
        // under 3 alone. The first three words also show that a cleared place can be filled again.
        QTest::newRow("angle outside 1-4 keeps sources")
            << QStringList{"angle=3,camera:c", "angle=3", "angle=3,camera:c", "angle=9"}
            << "angle 0 sources [\"\",\"\",\"camera:c\",\"\"] speed 50 marks 0 look 2,0";
        QTest::newRow("speed clamps") << QStringList{"speed=250"}
                                      << "angle 0 sources [\"\",\"\",\"\",\"\"] speed 100 marks 0 look 2,0";
        // A word that is not a number is not ignored: the speed drops to 5 instead of staying at
        // 50.
        QTest::newRow("speed not a number")
            << QStringList{"speed=fast"} << "angle 0 sources [\"\",\"\",\"\",\"\"] speed 5 marks 0 look 2,0";
        // Commands are compared letter by letter, so neither capitals nor a trailing space pass,
        // and one marker results from three words.
        QTest::newRow("marks, case-sensitive") << QStringList{"mark", "MARK", "mark "}
                                               << "angle 0 sources [\"\",\"\",\"\",\"\"] speed 50 marks 1 look 2,0";
        QTest::newRow("look cut") << QStringList{"look=1"}
                                  << "angle 0 sources [\"\",\"\",\"\",\"\"] speed 50 marks 0 look 1,0";
        QTest::newRow("look fade bottom right")
            << QStringList{"look=0,3"} << "angle 0 sources [\"\",\"\",\"\",\"\"] speed 50 marks 0 look 0,3";
        // The first number is held to 0..2 and the second to 0..3, each on its own: 7,-2 becomes
        // 2,0 here, and -1,9 becomes 0,3 in the row below.
        QTest::newRow("look outside the lists is clamped")
            << QStringList{"look=7,-2"} << "angle 0 sources [\"\",\"\",\"\",\"\"] speed 50 marks 0 look 2,0";
        QTest::newRow("look below the lists")
            << QStringList{"look=-1,9"} << "angle 0 sources [\"\",\"\",\"\",\"\"] speed 50 marks 0 look 0,3";
    }
    void commands()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, state);
        Rig rig;
        QVERIFY(rig.ready());
        QStringList emitted;
        // Connected before the words are run, since the signal comes during runCommand(). The list
        // is overwritten on each signal, so it ends up holding the latest one.
        connect(rig.window.get(), &ReplayWindow::anglesChanged, this, [&](const QStringList &s) { emitted = s; });
        rig.run(words);
        // Sources, speed and look are read from the database and not from the window, so a row
        // passes only if the command was also stored. The defaults passed for sources, transition
        // and corner cover rows in which none was written.
        const QString seen = QStringLiteral("angle %1 sources %2 speed %3 marks %4 look %5,%6")
                                 .arg(rig.window->angle())
                                 .arg(rig.database.setting("replay/angles", "[\"\",\"\",\"\",\"\"]").toString())
                                 .arg(rig.database.setting("replay/speed").toInt())
                                 .arg(rig.window->findChild<QListWidget *>(QStringLiteral("markers"))->count())
                                 .arg(rig.database.setting("replay/transition", 2).toInt())
                                 .arg(rig.database.setting("replay/corner", 0).toInt());
        QCOMPARE(seen, state);
        if (words.first().startsWith("angle="))
            QCOMPARE(emitted, rig.window->angleSources());
    }

    // A network camera's angle is stored without its stream key or passphrase,
    // an older stored full address too, and still picks that camera.
    void cameraAnglesStoredWithoutSecrets()
    {
        const QString rtmp = QStringLiteral("network:rtmp://0.0.0.0:1935/live/Kq7Zp2Lx9Wm4Rt8B");
        const QString srt = QStringLiteral("network:srt://0.0.0.0:9000?mode=listener&passphrase=Hq8sOh3De4Vo3Eu5");
        // The full address is planted as an older setting. Building the window alone must replace
        // it with the masked form, before any angle is chosen or changed.
        Rig rig({{"replay/angles", QStringLiteral("[\"%1\",\"\",\"\",\"\"]").arg(rtmp)}});
        const auto stored = [&rig] { return rig.database.setting("replay/angles").toString(); };
        QVERIFY2(!stored().contains("Kq7Zp2Lx9Wm4Rt8B") && stored().contains("live/****"), qPrintable(stored()));
        // The masked text no longer equals the camera's address, so the window has to match the
        // two when it learns of the sources, and then holds the full address again for use.
        rig.window->showAngles({{rtmp, "Phone"}, {srt, "Field"}});
        QCOMPARE(rig.window->angleSources().first(), rtmp);
        QCOMPARE(rig.window->findChild<QComboBox *>("angleSource:1")->currentText(), QString("Phone"));
        rig.window->setAngleSource(2, srt);
        QCOMPARE(rig.window->angleSources().at(1), srt);
        // The same split for a newly set angle: the full address stays in the window's list, the
        // masked one goes to the database.
        QVERIFY2(!stored().contains("Hq8sOh3De4Vo3Eu5") && stored().contains("passphrase=****"), qPrintable(stored()));
    }

    void storedSettings_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("checkedSpeed");
        QTest::newRow("presets") << 15 << 25 << "ON AIR: the last 15 s"
                                 << "25%";
        // The two settings treat an odd value differently. A length of 20 s is not offered and
        // ends up as 1 s, while a speed of 40 % is kept on the slider with no preset key checked.
        QTest::newRow("neither a preset") << 20 << 40 << "ON AIR: the last 1 s"
                                          << "";
    }
    void storedSettings()
    {
        QFETCH(int, length);
        QFETCH(int, speed);
        QFETCH(QString, button);
        QFETCH(QString, checkedSpeed);
        Rig rig({{"replay/length", length}, {"replay/speed", speed}});
        QVERIFY(rig.ready());
        QStringList texts;
        for (QPushButton *b : rig.window->findChildren<QPushButton *>())
            texts.append(b->text());
        QVERIFY2(texts.contains(button), qPrintable(texts.join('|')));
        QString checked;
        // The length presets are tool buttons as well, and one of them may be checked too; the
        // percent sign tells the speeds apart.
        for (QToolButton *b : rig.window->findChildren<QToolButton *>())
            if (b->isChecked() && b->text().endsWith('%'))
                checked = b->text();
        QCOMPARE(checked, checkedSpeed);
        QCOMPARE(rig.window->findChild<QSlider *>()->value(), speed);
        QVERIFY(rig.engine.programReplayStore().isEnabled());
        // With a 1 s length, nothing chosen saves the last second.
        rig.window->saveHighlight();
        // The start is the newest time less the length, but not before the first frame: 11000 -
        // 1000 = 10000 for 1 s, while 15 s would give -4000 and is raised to 1000.
        QCOMPARE(rig.window->highlights().first().from, std::max(kFirst, kLast - rig.window->lengthSeconds() * 1000));
    }

    // Highlights copy the store's frames and share its memory budget;
    // beyond it the older ones go to a file and still play.
    void highlightsSpillBeyondTheBudget()
    {
        Rig rig;
        QVERIFY(rig.ready());
        rig.run({"in=-3000"});
        rig.window->saveHighlight();
        // This highlight runs from 2000 to 3000 and carries its own speed; the first was saved at
        // 50 % and must not be changed by the new setting.
        rig.run({"in=-9000", "out=-8000", "speed=10"});
        rig.window->saveHighlight();
        QCOMPARE(rig.window->highlights().size(), 2);
        // A copy, not a reference: the window empties the frame list of this highlight when it is
        // moved to a file, and these frames are what the file is compared with.
        const ReplayHighlight first = rig.window->highlights()[0];
        QCOMPARE(first.name, QStringLiteral("Highlight 1"));
        QCOMPARE(first.from, qint64(8000));
        QCOMPARE(first.to, kLast);
        QCOMPARE(first.frames.size(), rig.engine.programReplayStore().frames(8000, kLast).size());
        QVERIFY(first.spillFile.isEmpty());

        ReplayBudget &budget = rig.engine.replay().budget();
        // The limit is chosen so that the newer highlight can stay in memory and the older cannot.
        // refresh() is what acts on it, so nothing moves until the next line.
        budget.setLimit(budget.totalBytes() + rig.window->highlights()[1].bytes);
        rig.window->refresh();
        QVERIFY(!rig.window->highlights()[0].spillFile.isEmpty());
        QVERIFY(rig.window->highlights()[0].frames.isEmpty());
        QVERIFY(rig.window->highlights()[1].spillFile.isEmpty());
        QCOMPARE(rig.window->highlightBytesInMemory(), rig.window->highlights()[1].bytes);
        const QList<ReplayBuffer::Frame> back = rig.window->highlightFrames(0);
        QCOMPARE(back.size(), first.frames.size());
        // The compressed bytes must match, not just the times, so a trip through the file may not
        // decode and encode the pictures again.
        for (int i = 0; i < back.size(); ++i)
            QVERIFY(back[i].ms == first.frames[i].ms && back[i].jpeg == first.frames[i].jpeg);

        rig.window->playReel();
        // Reading the stage here also starts the first highlight at the present clock time, from
        // which the advance below is counted.
        QCOMPARE(rig.onAir(), QStringLiteral("8000..11000@0.5"));
        // 3000 ms at half speed last 6000 ms, so after 7000 ms the reel has moved on to the second
        // highlight, which plays at its own 10 %.
        rig.clock->advance(7000);
        QCOMPARE(rig.onAir(), QStringLiteral("2000..3000@0.1"));
        rig.window->findChild<QListWidget *>(QStringLiteral("highlights"))->setCurrentRow(0);
        rig.window->removeHighlight();
        QCOMPARE(rig.window->highlights().size(), 1);
        // Removing a highlight that was moved out has to delete its file too, or the folder would
        // grow with every one removed.
        QCOMPARE(QDir(rig.dir.filePath("cache")).entryList(QDir::Files).size(), 0);
    }

    // Highlights kept in memory are held against the stores' budget: the
    // stores trim to leave them room, and get it back when they go.
    void keptHighlightsMakeTheStoresTrim()
    {
        Rig rig;
        QVERIFY(rig.ready());
        // A plain file stands where a folder would be needed, so the spill folder below it cannot
        // be created and highlights have to stay in memory.
        QFile blocker(rig.dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        rig.window->setSpillFolder(blocker.fileName() + QStringLiteral("/cache")); // cannot be made
        ReplayBudget &budget = rig.engine.replay().budget();
        ReplayBuffer &store = rig.engine.programReplayStore();
        rig.run({"in=-4000"});
        rig.window->saveHighlight();
        const qint64 held = rig.window->highlightBytesInMemory();
        QVERIFY(held > 0);
        QCOMPARE(budget.heldBytes(), held);

        // Less room than stores and highlight need, and nowhere to spill.
        const qint64 storeBytes = store.range().bytes;
        // Stores and highlight together need storeBytes + held, so the limit is short by about
        // half of the highlight.
        budget.setLimit(storeBytes + held / 2);
        rig.window->refresh();
        // Having failed to write the file, the window must keep the frames and go on counting
        // them, or the highlight would be lost.
        QVERIFY(rig.window->highlights().first().spillFile.isEmpty());
        QCOMPARE(budget.heldBytes(), held);
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // One more picture gives the store a reason to look at its budget again; its bytes are
        // read after it has gone idle.
        store.add(picture, kLast + 40);
        QVERIFY(QTest::qWaitFor([&] { return store.idle(); }));
        // What the highlight holds is taken off the store's share: at most the limit less held,
        // about storeBytes - held / 2.
        QVERIFY(store.range().bytes <= budget.limit() - held);
        QVERIFY(store.range().bytes < storeBytes);
        // Room is made at the old end. The picture just added must be the newest one kept.
        QCOMPARE(store.range().last, kLast + 40);

        rig.window->findChild<QListWidget *>(QStringLiteral("highlights"))->setCurrentRow(0);
        rig.window->removeHighlight();
        QCOMPARE(budget.heldBytes(), 0);
        // Saved anew so that something is held when the window goes: its destructor has to give
        // the bytes back, because the budget belongs to the engine and lives on.
        rig.window->saveHighlight();
        QVERIFY(budget.heldBytes() > 0);
        rig.window.reset(); // the window's highlights go with it
        QCOMPARE(budget.heldBytes(), 0);
    }

    void preview_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<qint64>("lastsMs");
        QTest::addColumn<qint64>("cuedAt");
        // The part is 4000 ms long, and at a quarter of the speed it takes 4000 / 0.25 = 16000 ms.
        // The preview ends on the OUT point, 9000.
        QTest::newRow("4 s part at 25%") << QStringList{"in=-6000", "out=-2000", "speed=25"} << qint64(16000)
                                         << qint64(9000);
        // At full speed the last 10 s take 10000 ms and end on the newest frame.
        QTest::newRow("no IN: the last length to the newest") << QStringList{"speed=100"} << qint64(10000) << kLast;
    }
    void preview()
    {
        QFETCH(QStringList, words);
        QFETCH(qint64, lastsMs);
        QFETCH(qint64, cuedAt);
        Rig rig;
        QVERIFY(rig.ready());
        rig.run(words);
        rig.window->runCommand(QStringLiteral("preview"));
        QVERIFY(rig.window->previewing());
        // The starting position is kept to show that the second command begins again from there
        // rather than stopping or going on.
        const double from = rig.window->previewPos();
        rig.clock->advance(1000);
        rig.window->previewTick();
        QVERIFY(rig.window->previewPos() > from);
        rig.window->runCommand(QStringLiteral("preview")); // starts again from its beginning
        QVERIFY(rig.window->previewing());
        QCOMPARE(rig.window->previewPos(), from);
        // As long as the preview runs no cue is set; one appears when it ends, which is checked
        // after the loop.
        QCOMPARE(rig.window->cueTime(), qint64(-1));
        const qint64 started = rig.clock->steadyMillis();
        // The 60 s are counted on the manual clock, so a preview that does not finish ends the
        // loop at once in real time and fails the check on its length.
        while (rig.window->previewing() && rig.clock->steadyMillis() - started < 60000) {
            rig.clock->advance(ReplayWindow::kPreviewMs);
            rig.window->previewTick();
        }
        // The end is noticed on a tick, so the measured length may be off by up to one tick.
        QVERIFY(std::abs(rig.clock->steadyMillis() - started - lastsMs) <= ReplayWindow::kPreviewMs);
        QCOMPARE(rig.window->cueTime(), cuedAt);
        QCOMPARE(rig.onAir(), QString()); // a preview is local only
    }

    void monitorFollowsLiveAndCues()
    {
        Rig rig;
        QVERIFY(rig.ready());
        rig.window->show();
        rig.window->refresh();
        ReplayMonitor *monitor = rig.window->monitor();
        QVERIFY(!monitor->image.isNull());
        QCOMPARE(monitor->badgeText, QStringLiteral("LIVE"));
        QCOMPARE(monitor->angleText, QStringLiteral("PGM"));
        QCOMPARE(monitor->timeText, QStringLiteral("LIVE"));
        // Calls the timeline's callback directly, as a press on it would. 6000 is five seconds
        // before the newest frame at 11000, hence -5.0 s.
        rig.window->timeline()->onCue(6000);
        QCOMPARE(monitor->badgeText, QStringLiteral("CUE"));
        QCOMPARE(monitor->timeText, QStringLiteral("-5.0 s"));
        QCOMPARE(monitor->badgeColour, QColor(0xf5, 0xa6, 0x23));
        rig.window->refresh(); // a cued moment stays cued
        QCOMPARE(monitor->badgeText, QStringLiteral("CUE"));
        rig.window->followLive();
        // The badge is compared after a refresh, because that is what draws the newest picture
        // again once the cue has been let go.
        rig.window->refresh();
        QCOMPARE(monitor->badgeText, QStringLiteral("LIVE"));
    }

    // The monitor's badge reads in the window's language, coloured by what it says.
    void monitorBadgeInTheLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("cue");
        QTest::newRow("ru") << "ru" << QStringLiteral("ПРЯМОЙ") << QStringLiteral("МЕТКА");
        QTest::newRow("hy") << "hy" << QStringLiteral("ՈՒՂԻՂ") << QStringLiteral("ՆՇՈՒՄ");
    }
    void monitorBadgeInTheLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, live);
        QFETCH(QString, cue);
        // Declared before the rig, so the language is installed when the window makes its texts
        // and is still there when the window is destroyed.
        testsupport::StudioLanguage installed(code);
        QVERIFY(!installed.translator.isEmpty());
        Rig rig;
        QVERIFY(rig.ready());
        rig.window->show();
        rig.window->refresh();
        ReplayMonitor *monitor = rig.window->monitor();
        QCOMPARE(monitor->badgeText, live);
        QCOMPARE(monitor->badgeColour, QColor(0xf5, 0xa6, 0x23));
        rig.window->timeline()->onCue(6000);
        QCOMPARE(monitor->badgeText, cue);
        // The monitor must keep at least this size whatever room the longer translated texts
        // around it ask for.
        QVERIFY(monitor->width() >= 480 && monitor->height() >= 270);
    }

    // In the real program: the scenes' sources are offered as angles, and
    // the last seconds of Program go on air at half speed under the tag.
    void inTheProgram()
    {
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        Source blue;
        blue.kind = int(SourceKind::SolidColor);
        blue.color = Qt::blue;
        blue.rect = QRectF(0, 0, 1, 1);
        db.addSource(db.addScene(QStringLiteral("main")), blue);
        Source clip;
        clip.kind = int(SourceKind::VideoFile);
        clip.name = QStringLiteral("clip");
        // The file does not exist and the source is hidden: being offered as an angle must depend
        // on the scenes alone, not on whether the video can be opened.
        clip.path = dir.filePath(QStringLiteral("missing.mp4"));
        clip.visible = false;
        db.addSource(db.addScene(QStringLiteral("cams")), clip);
        db.setSetting(QStringLiteral("output/height"), 360);
        MainWindow w(&db);
        auto *replay = w.findChild<ReplayWindow *>();
        QVERIFY(replay);
        auto *list = replay->findChild<QComboBox *>(QStringLiteral("angleSource:1"));
        // Two entries are the one for no source plus the clip. The plain colour in the first scene
        // is not offered.
        QTRY_COMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QStringLiteral("cams: clip"));

        // More than the 1 s to be replayed has to be kept first. The store fills in real time
        // here, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(!w.engine()->programReplayStore().range().empty
                                     && w.engine()->programReplayStore().range().last
                                             - w.engine()->programReplayStore().range().first
                                         > 1500,
                                 10000);
        bool tagged = false;
        connect(w.engine(), &LiveEngine::programFrameReady, this, [&tagged](const QImage &frame) {
            // This point lies inside the replay tag. The scene behind it is plain blue, so a
            // reddish pixel with little blue can come only from the tag.
            const QColor c = frame.pixelColor(24, 24);
            if (std::abs(c.red() - 198) < 30 && c.blue() < 80)
                tagged = true;
        });
        QList<bool> states;
        connect(w.engine(), &LiveEngine::replayStateChanged, this, [&states](bool on) { states.append(on); });
        replay->playLast(1, 50);
        QTRY_VERIFY_WITH_TIMEOUT(tagged, 5000);
        replay->backToLive();
        // Exactly one start and one end are expected. A state reported twice would make the list
        // longer and fail.
        QTRY_COMPARE_WITH_TIMEOUT(states, (QList<bool>{true, false}), 5000);
    }

    // In the real program, a replay at half speed keeps each source frame of
    // a 10 fps film on Program twice as long as it stayed live, under the tag.
    void halfSpeedHoldsEachFrameTwiceAsLong()
    {
        testsupport::TempDataDir dir;
        const QString film = dir.filePath(QStringLiteral("frames.mp4"));
        testsupport::VideoSpec spec;
        spec.fps = 10;
        // At 10 frames a second the film lasts 2.9 s, then starts again from frame 0.
        spec.frames = 29;
        spec.painter = [](int i) {
            QImage picture(320, 180, QImage::Format_RGB32);
            const int grey = kGreyBase + kGreyStep * i;
            picture.fill(QColor(grey, grey, grey));
            return picture;
        };
        QString why;
        QVERIFY2(testsupport::makeVideo(film, spec, &why), qPrintable(why));
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        Source clip;
        clip.kind = int(SourceKind::VideoFile);
        clip.name = QStringLiteral("film");
        clip.path = film;
        clip.rect = QRectF(0, 0, 1, 1);
        clip.visible = true;
        db.addSource(db.addScene(QStringLiteral("main")), clip);
        db.setSetting(QStringLiteral("output/height"), 360);
        MainWindow w(&db);
        auto *replay = w.findChild<ReplayWindow *>();
        QVERIFY(replay);

        // Guards the samples against the hook adding one while the test reads, as the hook may be
        // called on another thread.
        std::mutex lock;
        QList<ProgramSample> samples;
        w.engine()->setProgramHook([&](const QImage &program) {
            // Turns the grey back into a frame number: 100 gives (100 - 20) / 8 = 10, and a blend
            // lands between two whole numbers. The point is low in the picture, away from the tag.
            const QColor centre = program.pixelColor(program.width() / 2, program.height() * 3 / 4);
            const QColor tag = program.pixelColor(24, 24);
            const ProgramSample s{steadyNs(), double(centre.green() - kGreyBase) / kGreyStep,
                                  std::abs(tag.red() - 198) < 30 && tag.green() < 90 && tag.blue() < 90};
            std::lock_guard guard(lock);
            samples.append(s);
        });
        auto taken = [&] {
            std::lock_guard guard(lock);
            return samples;
        };
        // Two loops of the film live, so the store holds the last 2 s.
        QTRY_VERIFY_WITH_TIMEOUT(holdsMs(taken()).size() >= 12 && w.engine()->programReplayStore().range().last
                                         - w.engine()->programReplayStore().range().first > 2500,
                                 20000);
        // Measured before the replay starts, so that these holds contain live pictures only.
        const QList<double> live = holdsMs(taken());
        QList<bool> states;
        connect(w.engine(), &LiveEngine::replayStateChanged, this, [&states](bool on) { states.append(on); });
        // The samples from here on are searched for the replay; what came before belongs to the
        // live part.
        const qsizetype before = taken().size();
        replay->playLast(2, 50);
        // Nothing calls the replay back this time: it has to run its 4 s and end by itself.
        QTRY_COMPARE_WITH_TIMEOUT(states, (QList<bool>{true, false}), 10000);
        // The hook is removed before samples is read below without the lock, and before the locals
        // it refers to go out of scope.
        w.engine()->setProgramHook({});

        // The replay's pictures once its fade-in is over, up to its fade-out.
        QList<ProgramSample> onAir;
        for (const ProgramSample &s : samples.mid(before))
            if (s.tagged)
                onAir.append(s);
        QVERIFY(onAir.size() > 60); // about 4 s at 30 frames a second
        // 300 ms are cut off at both ends, since a fade mixes the replay with the live picture and
        // the grey would then give a wrong frame number.
        const qint64 from = onAir.first().ns + 300000000LL, to = onAir.last().ns - 300000000LL;
        QList<ProgramSample> steady;
        for (const ProgramSample &s : onAir)
            if (s.ns >= from && s.ns <= to)
                steady.append(s);
        const QList<double> slow = holdsMs(steady);
        const double liveMs = mean(live), slowMs = mean(slow);
        qInfo("live hold %.1f ms over %d frames, replay hold %.1f ms over %d frames", liveMs, int(live.size()), slowMs,
              int(slow.size()));
        // At 10 frames a second a frame stays for 1000 / 10 = 100 ms. This checks the yardstick
        // before the replay is measured against it.
        QVERIFY(std::abs(liveMs - 100) < 15);
        QVERIFY(slow.size() >= 8);
        // Compared with the measured live hold and not with a fixed 200 ms, so a slight error in
        // the live timing does not count against the replay.
        QVERIFY2(std::abs(slowMs / liveMs - 2) < 0.15, qPrintable(QString::number(slowMs / liveMs)));
        // The mean alone would hide a frame held too long next to one cut short, so single holds
        // are checked too. The wider tolerance allows for Program pictures coming about 33 ms
        // apart.
        for (double hold : slow)
            QVERIFY2(std::abs(hold - 2 * liveMs) < 90, qPrintable(QString::number(hold)));
    }

    // A live camera angle over RTMP: an ffmpeg sender pushes to the studio's
    // listener, the angle's store keeps its moving picture, and the angle
    // goes on air as a replay at half speed.
    void rtmpSenderAsLiveAngle()
    {
        if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        // Free, not the first of the receivers' range, which another studio may take.
        const int port = testsupport::freeTcpPort();
        QVERIFY(port > 0);
        testsupport::TempDataDir dir;
        // Set before the database and the window are made, and taken out again at the end of the
        // test, so that it does not reach whatever runs later in this process.
        qputenv("JORV_SECRET_KEY_FILE", dir.filePath("secret.key").toUtf8());
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        Source red;
        red.kind = int(SourceKind::SolidColor);
        red.color = Qt::red;
        red.rect = QRectF(0, 0, 1, 1);
        red.visible = true;
        db.addSource(db.addScene(QStringLiteral("main")), red);
        Source camera;
        camera.kind = int(SourceKind::Network);
        camera.name = QStringLiteral("pitch");
        // The port and the name angle1 have to agree with the address the sender is given further
        // down, or its picture would not arrive here.
        camera.path = receiver::listenerUrl(false, port, QStringLiteral("angle1"), {});
        camera.rect = QRectF(0, 0, 1, 1);
        camera.visible = true;
        db.addSource(db.addScene(QStringLiteral("cams")), camera);
        db.setSetting(QStringLiteral("output/height"), 360);
        MainWindow w(&db);
        auto *replay = w.findChild<ReplayWindow *>();
        QVERIFY(replay);
        auto *list = replay->findChild<QComboBox *>(QStringLiteral("angleSource:1"));
        QTRY_COMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QStringLiteral("cams: pitch"));
        // QComboBox sends activated() just for a choice by the user, so setting the index in code
        // would not open the source. The signal is sent by hand instead.
        emit list->activated(1); // as chosen by hand: the angle's source opens and its listener waits
        QTest::qWait(1500);

        // Blue with a white square moving 8 px a frame, 30 frames a second.
        auto sender = testsupport::startLoopbackSender(
            QStringLiteral("rtmp://127.0.0.1:%1/live/angle1").arg(port),
            QStringLiteral("color=c=blue:size=640x360:rate=30[b];color=c=white:size=40x40:rate=30[w];"
                           "[b][w]overlay=x='mod(n*8,600)':y=0[out0]"),
            false);
        // The engine counts its angle stores from 0 while the window counts angles from 1, so this
        // is the store of "angleSource:1" and of chooseAngle(1) below.
        ReplayBuffer &store = w.engine()->angleStore(0);
        // A plain wait, not a QTRY macro: a macro would leave the test on failure with the sender
        // still running.
        const bool filled = QTest::qWaitFor(
            [&] {
                const ReplayBuffer::Range r = store.range();
                return !r.empty && r.last - r.first > 2500;
            },
            20000);
        const ReplayBuffer::Range kept = store.range();
        const QList<ReplayBuffer::Frame> frames = store.frames(kept.last - 2000, kept.last);
        bool ok = filled;
        const QImage newest = frames.isEmpty() ? QImage() : QImage::fromData(frames.last().jpeg, "JPG");
        // The white square is 40 px high and moves along the top edge, so a point at y 200 shows
        // the blue ground whichever frame is the newest.
        ok = ok && !newest.isNull() && testsupport::colorsNear(newest.pixelColor(320, 200), Qt::blue, 40);
        // The sender is stopped before the checks that may leave the test. On success it goes on,
        // so the angle still has a live picture while it is replayed.
        if (!ok)
            testsupport::stopSender(sender);
        QVERIFY2(filled, "the angle's store did not fill from the sender");
        QVERIFY(ok);
        QCOMPARE(newest.height(), 360);
        QVERIFY2(frames.size() > 30, qPrintable(QString::number(frames.size()))); // moving: many frames a second

        bool blueOnAir = false, tagged = false;
        connect(w.engine(), &LiveEngine::programFrameReady, this, [&](const QImage &frame) {
            // The scene on Program is red, so blue can come only from the angle. This point is low
            // in the picture, away from both tag and square.
            if (testsupport::colorsNear(frame.pixelColor(frame.width() / 2, frame.height() * 3 / 4), Qt::blue, 40))
                blueOnAir = true;
            const QColor c = frame.pixelColor(24, 24);
            // The tag counts once the angle's picture has been seen. The red scene does not pass
            // for it: its red of 255 is 57 away from 198, and 30 is the limit.
            if (blueOnAir && std::abs(c.red() - 198) < 30 && c.blue() < 80)
                tagged = true;
        });
        QList<bool> states;
        connect(w.engine(), &LiveEngine::replayStateChanged, this, [&states](bool on) { states.append(on); });
        // The angle has to be chosen before playLast(), which takes its frames from the store of
        // the angle in use.
        replay->chooseAngle(1);
        replay->playLast(2, 50);
        QTRY_VERIFY_WITH_TIMEOUT(blueOnAir && tagged, 5000);
        replay->backToLive();
        QTRY_COMPARE_WITH_TIMEOUT(states, (QList<bool>{true, false}), 5000);
        testsupport::stopSender(sender);
        qunsetenv("JORV_SECRET_KEY_FILE");
    }
};

QTEST_MAIN(TestReplayWindow)
#include "tst_replaywindow.moc"
