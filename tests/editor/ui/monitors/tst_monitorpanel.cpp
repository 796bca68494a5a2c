// The monitors: marks, loading media, positions, guides and transport.
#include "editor/ui/monitors/monitorpanel.h"

#include "common/look.h"
#include "editor/render/player.h"
#include "editor/ui/monitors/scrubbar.h"
#include "editor/ui/monitors/videoview.h"
#include "tests/editor/ui/monitorrows.h"
#include "tests/support/projectbuilder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace editor;

namespace {

// Builds the media record the tests load. The id is fixed at 7, which loading() checks through
// mediaId(), and at 25 fps a length of s seconds comes to s * 25 frames, so file(10) is 250 frames
// long. The path need not exist, as the tests look at lengths, marks and labels and not at decoded
// pictures.
Media file(int64_t seconds, bool video = true, bool audio = true)
{
    Media m;
    m.id = 7;
    m.path = QStringLiteral("/media/clip.mp4");
    m.hasVideo = video;
    m.hasAudio = audio;
    m.durationUs = seconds * 1000000;
    // Sound alone has no picture size. loading() relies on this to see the view take 1920 × 1080
    // when the media brings no size.
    m.size = video ? QSize(1280, 720) : QSize();
    m.fps = 25;
    return m;
}

} // namespace

class TstMonitorPanel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, so the look is in place before the first
    // monitor is built and measured.
    void initTestCase() { applyLook(qApp, false, false); }
    void marks_data();
    void marks();
    void marksNeedMedia();
    void loading_data();
    void loading();
    void programWithoutClipsShowsItsPlaceholder();
    void goToEndOfAnEmptySequence();
    void keysGreyWhileNothingIsShown_data();
    void keysGreyWhileNothingIsShown();
    void gamutMarksGreyWithoutAPicture();
    void aspectGuideKeepsTheOtherBits_data();
    void aspectGuideKeepsTheOtherBits();
    void labelledKeysFollowTheWidth_data();
    void labelledKeysFollowTheWidth();
    void timeReadsOnOneLine_data();
    void timeReadsOnOneLine();
};

// Each row is a list of moves and the marks they must leave, -1 standing for no mark. OUT is
// stored as the frame after the playhead, so OUT minus IN is the marked length; a missing IN
// counts from 0 and a missing OUT up to the media's 250 frames.
void TstMonitorPanel::marks_data()
{
    QTest::addColumn<QList<qint64>>("steps"); // frame >= 0: seek there; -1: IN; -2: OUT
    QTest::addColumn<qint64>("markIn");
    QTest::addColumn<qint64>("markOut");
    QTest::addColumn<QString>("status");
    QTest::newRow("OUT at frame 0 is 1") << QList<qint64>({0, -2}) << qint64(-1) << qint64(1) << "Marked 00:00:00:01";
    QTest::newRow("OUT at the last frame is the length")
        << QList<qint64>({249, -2}) << qint64(-1) << qint64(250) << "Marked 00:00:10:00";
    // With no OUT the range runs to the end: 250 - 40 = 210 frames, which at 25 fps is 8 s and 10
    // frames.
    QTest::newRow("only IN at 40") << QList<qint64>({40, -1}) << qint64(40) << qint64(-1) << "Marked 00:00:08:10";
    // OUT at frame 60 stores 61. IN at 61 would then leave an empty range, so the newer mark wins
    // and OUT goes; 250 - 61 = 189 frames remain, 7 s and 14 frames.
    QTest::newRow("IN on the marked end clears OUT")
        << QList<qint64>({60, -2, 61, -1}) << qint64(61) << qint64(-1) << "Marked 00:00:07:14";
    // OUT at frame 20 stores 21, which lies before the IN at 100. Again the newer mark wins, IN
    // goes, and the range is frames 0 to 20, 21 frames long.
    QTest::newRow("OUT before IN clears IN")
        << QList<qint64>({100, -1, 20, -2}) << qint64(-1) << qint64(21) << "Marked 00:00:00:21";
    // OUT at frame 59 stores 60, so the range is 60 - 10 = 50 frames, exactly 2 s.
    QTest::newRow("both") << QList<qint64>({10, -1, 59, -2}) << qint64(10) << qint64(60) << "Marked 00:00:02:00";
}

void TstMonitorPanel::marks()
{
    QFETCH(QList<qint64>, steps);
    QFETCH(qint64, markIn);
    QFETCH(qint64, markOut);
    QFETCH(QString, status);
    MonitorPanel source(MonitorPanel::Source);
    const Media m = file(10);
    source.showMedia(&m, Project(), 0);
    // The rows seek as far as frame 249, so the length is checked before any step is played.
    QCOMPARE(source.player()->length(), 250);
    for (qint64 s : steps) {
        if (s == -1)
            source.markIn();
        else if (s == -2)
            source.markOut();
        else
            source.player()->seek(s);
    }
    QCOMPARE(source.markInFrame(), markIn);
    QCOMPARE(source.markOutFrame(), markOut);
    // The scrub bar keeps marks of its own for painting. They have to follow the panel's after
    // every change, including a mark that was cleared by the other one.
    QCOMPARE(source.scrubBar()->markIn, markIn);
    QCOMPARE(source.scrubBar()->markOut, markOut);
    QCOMPARE(source.statusLabel()->text(), status);
}

// Marks belong to a loaded file. A source monitor without one ignores both keys, and a program
// monitor ignores IN even when it has a clip to show.
void TstMonitorPanel::marksNeedMedia()
{
    MonitorPanel source(MonitorPanel::Source);
    source.markIn();
    source.markOut();
    QCOMPARE(source.markInFrame(), -1);
    QCOMPARE(source.markOutFrame(), -1);
    MonitorPanel program(MonitorPanel::Program);
    Project p;
    const int32_t media = testsupport::addFile(p, 100);
    testsupport::put(p, media, testsupport::V1, 0, 100);
    program.setProject(p);
    program.markIn();
    QCOMPARE(program.markInFrame(), -1);
    // The clip's 100 frames are 4 s. The program label still reads as the total after a slash,
    // where a mark would have turned it into "Marked" and a length.
    QCOMPARE(program.statusLabel()->text(), QStringLiteral("/ 00:00:04:00"));
}

void TstMonitorPanel::loading_data()
{
    QTest::addColumn<bool>("still");
    QTest::addColumn<bool>("video");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QSize>("frameSize");
    // file(4) gives this still a duration of 4 s as well, which would be 100 frames; the expected
    // 250 shows that the duration is not used for stills.
    QTest::newRow("a still lasts 10 s") << true << true << qint64(250) << QString() << QSize(1280, 720);
    QTest::newRow("a video by its length") << false << true << qint64(100) << QString() << QSize(1280, 720);
    QTest::newRow("sound shows its name") << false << false << qint64(100) << "clip.mp4" << QSize(1920, 1080);
}

void TstMonitorPanel::loading()
{
    QFETCH(bool, still);
    QFETCH(bool, video);
    QFETCH(qint64, length);
    QFETCH(QString, placeholder);
    QFETCH(QSize, frameSize);
    MonitorPanel source(MonitorPanel::Source);
    Media m = file(4, video);
    m.still = still;
    source.showMedia(&m, Project(), 0);
    // Sets a mark so that the reset further down has something to clear; without it the later -1
    // would prove nothing.
    source.markIn();
    QCOMPARE(source.player()->length(), length);
    QCOMPARE(source.scrubBar()->length, length);
    QCOMPARE(source.view()->placeholder(), placeholder);
    QCOMPARE(source.view()->frameSize(), frameSize);
    QCOMPARE(source.mediaId(), 7);
    // Loading again resets the marks; no media brings the placeholder back.
    source.showMedia(nullptr, Project(), 0);
    QCOMPARE(source.markInFrame(), -1);
    QCOMPARE(source.mediaId(), 0);
    QVERIFY(source.isEmpty());
    QCOMPARE(source.view()->placeholder(), QStringLiteral("Double-click a file in Media to view it here"));
}

void TstMonitorPanel::programWithoutClipsShowsItsPlaceholder()
{
    MonitorPanel program(MonitorPanel::Program);
    program.setProject(Project());
    QVERIFY(program.isEmpty());
    QImage frame(16, 9, QImage::Format_RGB32);
    frame.fill(Qt::white);
    // Emitting the player's signal by hand stands for a frame that arrives while the sequence has
    // no clips. The panel must not pass it on to the view, or the picture would cover the
    // placeholder.
    emit program.player()->frameShown(0, frame);
    QVERIFY(program.view()->picture().isNull());
    QCOMPARE(program.view()->placeholder(), QStringLiteral("Drag files onto the timeline to start the edit"));
}

void TstMonitorPanel::goToEndOfAnEmptySequence()
{
    MonitorPanel program(MonitorPanel::Program);
    program.setProject(Project());
    // The spy is made after setProject(), so what it holds comes from goToEnd() alone.
    QSignalSpy seeks(program.player(), &Player::positionChanged);
    program.goToEnd();
    // The last frame is normally the length less one, which for an empty sequence would be -1. The
    // position has to stop at 0.
    QCOMPARE(seeks.last().at(0).toLongLong(), 0);
}

// The transport keys are known by their tips and the mark keys by their words. IN and OUT are
// expected in the source row alone, since the program monitor takes no marks.
void TstMonitorPanel::keysGreyWhileNothingIsShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("keys");
    const QStringList transport{QStringLiteral("To the start (Home)"), QStringLiteral("One frame back (Left)"),
                                QStringLiteral("Play or stop (Space)"), QStringLiteral("One frame on (Right)"),
                                QStringLiteral("To the end (End)")};
    QTest::newRow("source") << int(MonitorPanel::Source)
                            << (transport + QStringList{QStringLiteral("IN"), QStringLiteral("OUT")});
    QTest::newRow("program") << int(MonitorPanel::Program) << transport;
}

// The keys that act on a file or a sequence are greyed while the monitor has
// none, and come back with it.
void TstMonitorPanel::keysGreyWhileNothingIsShown()
{
    QFETCH(int, kind);
    QFETCH(QStringList, keys);
    MonitorPanel monitor(kind);
    // Each key by its word, else by its tip, and whether it can be pressed.
    const auto enabled = [&monitor, &keys] {
        QStringList on;
        for (QToolButton *b : monitor.findChildren<QToolButton *>()) {
            // A button whose text is not among the wanted keys is tried by its tip instead, so one
            // list of names serves icon keys and word keys alike.
            const QString name = keys.contains(b->text()) ? b->text() : b->toolTip();
            if (keys.contains(name))
                on << QStringLiteral("%1=%2").arg(name).arg(b->isEnabled());
        }
        // findChildren() returns buttons in the order of the widget tree. Sorting here and in the
        // expected list makes the comparison independent of the layout, while a missing or doubled
        // key still shows up as a list of another length.
        on.sort();
        return on;
    };
    const auto all = [&keys](bool on) {
        QStringList list;
        for (const QString &k : keys)
            list << QStringLiteral("%1=%2").arg(k).arg(on);
        list.sort();
        return list;
    };
    QCOMPARE(enabled(), all(false));
    Media m = file(4);
    Project p;
    if (kind == MonitorPanel::Source) {
        monitor.showMedia(&m, Project(), 0);
    } else {
        testsupport::put(p, testsupport::addFile(p, 100), testsupport::V1, 0, 100);
        monitor.setProject(p);
    }
    QCOMPARE(enabled(), all(true));
    if (kind == MonitorPanel::Source)
        monitor.showMedia(nullptr, Project(), 0);
    else
        monitor.setProject(Project());
    QCOMPARE(enabled(), all(false));
}

// The broadcast-safe marks are drawn on the picture; with none the entry is
// greyed, unless it is on (so that it can be switched off).
void TstMonitorPanel::gamutMarksGreyWithoutAPicture()
{
    MonitorPanel program(MonitorPanel::Program);
    QAction *marks = nullptr;
    for (QAction *a : program.guidesMenu()->actions())
        if (a->text() == QLatin1String("Mark what is not broadcast safe (composite gamut)"))
            marks = a;
    QVERIFY(marks);
    // The menu is never opened here, so its aboutToShow signal is sent by hand; it is sent again
    // after each change of picture, before the entry's state is read.
    emit program.guidesMenu()->aboutToShow();
    QVERIFY(!marks->isEnabled());
    QImage frame(16, 9, QImage::Format_RGB32);
    frame.fill(Qt::white);
    program.view()->setPicture(frame);
    emit program.guidesMenu()->aboutToShow();
    QVERIFY(marks->isEnabled());
    // A disabled QAction ignores trigger(), so the entry has to be switched on while the picture
    // is still there. Only then is the picture taken away.
    marks->trigger();
    program.view()->setPicture(QImage());
    emit program.guidesMenu()->aboutToShow();
    QVERIFY(marks->isEnabled());
    QVERIFY(marks->isChecked());
}

// The guides are one integer: the aspect choice sits above the low byte and the other guides
// within it. Choice 3 is written as 0x300, so 0x08 becomes 0x308, and choice 0 turns 0x51F into
// 0x1F.
void TstMonitorPanel::aspectGuideKeepsTheOtherBits_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("after");
    QTest::newRow("1.85 keeps the gamut marks") << 0x08 << 3 << 0x308;
    QTest::newRow("none clears only the aspect") << (0x500 | 0x1F) << 0 << 0x1F;
}

void TstMonitorPanel::aspectGuideKeepsTheOtherBits()
{
    QFETCH(int, before);
    QFETCH(int, choice);
    QFETCH(int, after);
    MonitorPanel program(MonitorPanel::Program);
    // Set before the spy exists, so that the count below covers the menu choice and not this
    // starting value.
    program.setGuides(before);
    QSignalSpy changed(&program, &MonitorPanel::guidesChanged);
    QMenu *aspect = nullptr;
    for (QAction *a : program.guidesMenu()->actions())
        if (a->menu())
            aspect = a->menu();
    QVERIFY(aspect);
    // The choice is used as the entry's place in the submenu, so the order of the entries is tied
    // to the stored values. Moving an entry would change what saved guides mean.
    aspect->actions().at(choice)->trigger();
    QCOMPARE(program.guides(), after);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toInt(), after);
}

void TstMonitorPanel::labelledKeysFollowTheWidth_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("words");
    // Both monitors have three labelled keys or more: words from 700 px.
    for (int kind : {int(MonitorPanel::Source), int(MonitorPanel::Program)}) {
        const char *name = kind == MonitorPanel::Source ? "source" : "program";
        // 699 here and 700 in the next loop hold the border on both sides, so a change of one
        // pixel in the threshold fails a row.
        for (int width : {420, 559, 560, 640, 699})
            QTest::addRow("%s %d", name, width) << kind << width << false;
        for (int width : {700, 900, 1200})
            QTest::addRow("%s %d", name, width) << kind << width << true;
    }
}

void TstMonitorPanel::labelledKeysFollowTheWidth()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(bool, words);
    MonitorPanel monitor(kind);
    monitor.resize(width, 480);
    monitor.show();
    // The keys' style and places are read after the window is exposed, when the layout has been
    // applied at the asked width.
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    const QStringList labelled = kind == MonitorPanel::Source
                                     ? QStringList{QStringLiteral("IN"), QStringLiteral("OUT"),
                                                   QStringLiteral("Insert"), QStringLiteral("Overwrite")}
                                     : QStringList{QStringLiteral("Cut"), QStringLiteral("Marker"),
                                                   QStringLiteral("Draw")};
    int seen = 0;
    for (const QToolButton *b : monitor.findChildren<QToolButton *>()) {
        // A tool button keeps its text when it shows its icon alone, so the keys can be found by
        // their words in either style.
        if (!labelled.contains(b->text()))
            continue;
        ++seen;
        QCOMPARE(b->toolButtonStyle(), words ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // Whatever they show, the keys stay inside the panel.
        QVERIFY2(monitor.rect().contains(QRect(b->mapTo(&monitor, QPoint(0, 0)), b->size())), qPrintable(b->text()));
    }
    // Without this count a renamed or missing key would be skipped by the loop and the test would
    // pass having looked at too little.
    QCOMPARE(seen, labelled.size());
}

void TstMonitorPanel::timeReadsOnOneLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width"); // 0: the least the monitor shows its keys whole in
    QTest::addColumn<bool>("marked");
    for (int kind : {int(MonitorPanel::Source), int(MonitorPanel::Program)}) {
        const char *name = kind == MonitorPanel::Source ? "source" : "program";
        for (int width : {0, 380, 420, 559, 560, 699, 700, 900, 1200}) {
            QTest::addRow("%s %d", name, width) << kind << width << false;
            if (kind == MonitorPanel::Source)
                QTest::addRow("%s %d marked", name, width) << kind << width << true;
        }
    }
}

// At any width its keys stand whole in, the monitor shows the time and the
// total (or the marked length) whole, side by side on one line.
void TstMonitorPanel::timeReadsOnOneLine()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(bool, marked);
    MonitorPanel monitor(kind);
    // 600 s at 25 fps are 15000 frames, the same length the program monitor gets from its clip
    // below, so both kinds have to fit a total of ten minutes.
    const Media m = file(600);
    if (kind == MonitorPanel::Source) {
        monitor.showMedia(&m, Project(), 0);
        if (marked) {
            // IN at 40 leaves 14960 frames, so the label has to fit the word "Marked" and
            // 00:09:58:10 instead of the plain total.
            monitor.player()->seek(40);
            monitor.markIn();
        }
    } else {
        Project p;
        testsupport::put(p, testsupport::addFile(p, 15000), testsupport::V1, 0, 15000);
        monitor.setProject(p);
    }
    // Width 0 is only a sign for keysWidth(), which is asked after the monitor has been shown;
    // until then the window opens at 200 px.
    monitor.resize(std::max(width, 200), 480);
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    if (width == 0)
        monitor.resize(monitor.keysWidth(), 480);
    qInfo("keys and time whole from %d px", monitor.keysWidth());
    // A window's new size may arrive later than the call, hence the retry. It also fails if the
    // panel's minimum width keeps it from getting as narrow as the row asks.
    QTRY_COMPARE(monitor.width(), width == 0 ? monitor.keysWidth() : width);
    QCoreApplication::processEvents();
    const QStringList faults = timeRowFaults(&monitor, QStringLiteral("monitor"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(TstMonitorPanel)
#include "tst_monitorpanel.moc"
