// The newsroom window over a real newsroom and prompter, offscreen: its
// pages, the refresh cycle, the rundown table and readouts, taking, holding
// and stopping stories on a manual clock, and breaking news.
#include "common/languageinstaller.h"
#include "common/look.h"
#include "common/translator.h"
#include "studio/app/datafolder.h"
#include "studio/model/studioclock.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/newsroom/prompter.h"
#include "tests/support/keywalk.h"
#include "tests/support/mospeer.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/wordreader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Members are built in the order declared and destroyed in the reverse, so the order matters: the
// newsroom needs the clock, the server and the prompter need the newsroom, and the window is made
// from the other three. The tests read what the window sent out from calls instead of from a real
// studio.
struct Studio
{
    // Time stands still until a test calls advance(), which counts in milliseconds. The newsroom
    // and the prompter share this clock, so a test can run 60 seconds of a story in no time and
    // get exact readouts. The wall time is noon on 1 January 2026, which a show made for breaking
    // news takes as its day and start.
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::systemTimeZone()));
    Newsroom news{nullptr, clock};
    MosServer mos{&news};
    Prompter prompter{&news, nullptr, clock};
    std::unique_ptr<NewsroomWindow> window;
    QStringList calls; // what reached the callbacks, in order

    Studio()
    {
        // The window is made in the body, after calls exists, so the callbacks set below can
        // append to it from the first event on.
        window = std::make_unique<NewsroomWindow>(&news, &mos, &prompter);
        // The four fields are joined by single spaces, and an empty field leaves its space behind.
        // A story "a" sent without name, headline and scene is logged as "air a" followed by three
        // spaces, which titlesFollowUnchecked() relies on.
        window->storyToAir = [this](const News::Story &s) {
            calls << QStringLiteral("air %1 %2 %3 %4").arg(s.slug, s.lowerName, s.headline, s.scene);
        };
        // Logged as the number of the enum value: 0 when a story is held, 1 when it goes on, 2
        // when it is stopped. Changing the order of the enum breaks the expected strings in
        // several tests.
        window->transport = [this](NewsroomWindow::Transport t) {
            calls << QStringLiteral("transport %1").arg(int(t));
        };
        // The two flags come out as 1 or 0, strap before ticker, so "breaking Flood 0 1" means the
        // ticker without the strap.
        window->breakingNews = [this](const QString &h, bool strap, bool ticker) {
            calls << QStringLiteral("breaking %1 %2 %3").arg(h).arg(strap).arg(ticker);
        };
        window->videosToPlayout = [this](const QStringList &files) { calls << "playout " + files.join(','); };
    }
    // Adds a show and refreshes at once, so the window already knows it on return. By default it
    // runs from 19:00 for 1800 s, to 19:30. A second call leaves the first show open. Callers copy
    // the id instead of keeping the pointer, since adding another show may move the stored ones.
    News::Rundown *show(const QString &name = QStringLiteral("Eve"), QTime start = QTime(19, 0), int length = 1800)
    {
        News::Rundown *r = news.addRundown(name, QDate(2026, 1, 1), start, length);
        window->refreshAll();
        return r;
    }
    // Fills the story's fields directly, behind the window's back, so a test calls refreshAll()
    // before it looks at the table. The story goes to the end of the show, and showId must name a
    // show the newsroom has. As with show(), keep the id and not the pointer once more stories are
    // added.
    News::Story *story(const QString &showId, const QString &slug, int planned, const QString &status = "draft")
    {
        News::Story *s = news.addStory(news.findRundown(showId), -1, slug, QStringLiteral("Desk"));
        s->planned = planned;
        s->status = status;
        s->lowerName = QStringLiteral("Ann");
        s->headline = QStringLiteral("Head ") + slug;
        s->scene = QStringLiteral("Desk");
        return s;
    }
    // Reads one column from top to bottom as it stands now, without refreshing first. Each cell
    // read must have an item, since item() gives null for an empty cell and the text is taken
    // without a check.
    QStringList column(int c) const
    {
        QStringList texts;
        QTableWidget *t = window->rundownTable();
        for (int r = 0; r < t->rowCount(); ++r)
            texts << t->item(r, c)->text();
        return texts;
    }
};

// Fills the next show planning dialog and presses OK or Cancel.
void answerPlanDialog(std::function<void(QDialog *)> fill, bool ok)
{
    // Call this before planShow(): the dialog holds up its caller until it is closed, so the
    // answer has to be waiting in the event queue and run from the dialog's own event loop. The
    // lambda keeps fill and ok by value because this function has returned by then.
    QTimer::singleShot(0, [fill, ok] {
        // The newsroom window is a QDialog too, so the type alone would not do; the object name
        // picks out the planning dialog.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w);
                d && d->isVisible() && d->objectName() == QLatin1String("planShowDialog")) {
                // The fields are filled before the dialog closes, so that accepting it takes the
                // new values.
                fill(d);
                ok ? d->accept() : d->reject();
            }
    });
}

// Answers the next message box with the button.
void answerNextBox(QMessageBox::StandardButton button)
{
    // Queue the answer before the call that opens the box, for the same reason as with the
    // planning dialog. It is good for one turn of the event loop: if no box is visible when the
    // timer fires, nothing is clicked and a box that opens later stays unanswered. The box must
    // have the named button, as button() gives null for one it lacks.
    QTimer::singleShot(0, [button] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                box->button(button)->click();
    });
}

// Stands in for the desktop's file window: the folders asked for are kept.
class FolderCatcher : public QObject
{
    Q_OBJECT
public:
    // The handler holds for the whole process and is found by the name of the slot, so open() has
    // to stay a slot that takes a URL. While the catcher lives, opening a file URL ends here
    // instead of in the desktop.
    FolderCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Qt keeps a pointer to the handler object, so it must be taken back before the object goes.
    ~FolderCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    // Stored as a plain local path, to compare directly with the folder a test expects.
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the test of the same name. Tests that need a newsroom build a fresh one, so shows
// and stories don't carry over from one test to the next, nor between the rows of one test.
class TestNewsroomWindow : public QObject
{
    Q_OBJECT
private slots:
    void formatDuration_data();
    void formatDuration();
    void statusColors();
    void pages_data();
    void pages();
    void callbacksForward();
    void readoutColors_data();
    void readoutColors();
    void startsAndBackTimes();
    void acrossMidnight();
    void notCountedAndOnAir();
    void burstRefreshesOnce();
    void selfEditKeepsFocus();
    void openStoryAtAndMoves();
    void takeNextSkips();
    void holdTenSeconds();
    void rundownKeysGreyUntilTheyCanAct();
    void nextStoryGreyedAtTheShowsEnd();
    void pageKeysSayWhatTheyWaitFor_data();
    void pageKeysSayWhatTheyWaitFor();
    void goBeforeStoryToAir();
    void takeOfAnotherShow();
    void titlesFollowUnchecked();
    void stopEmptiesCurrent();
    void breakingWithoutShow();
    void breakingAfterThird();
    void breakingLongHeadline();
    void deleteAsks();
    void videosToPlayout();
    void prompterButton();
    void unknownWordsKept_data();
    void unknownWordsKept();
    void editorApprovalAndSystemStories();
    void mosLinkPage();
    void mosSystemNamedInMarkup_data();
    void mosSystemNamedInMarkup();
    void mosSystemsNamed();
    void newsroomGoneBeforeItsServer();
    void headlinesPage();
    void graphicsPage();
    void assignmentsPage();
    void staffPage();
    void archivePage();
    void aTitleBeingTypedOutlastsARefresh();
    void planShowDialog_data();
    void planShowDialog();
    void earlierShowsPage();
    void storyEditorExtras();
    void breakingDialog_data();
    void breakingDialog();
    // Last: it installs the studio's look and languages.
    void fitsASmallScreen_data();
    void fitsASmallScreen();
};

// The rows sit on both sides of the hour: 3599 s is still minutes and seconds, 3600 s gains an
// hour, and from then on the minutes are padded, as 3725 s = 1 h 2 min 5 s gives 1:02:05. For a
// negative time the sign goes once in front: -75 s is -1:15.
void TestNewsroomWindow::formatDuration_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0:00";
    QTest::newRow("59") << 59 << "0:59";
    QTest::newRow("3599") << 3599 << "59:59";
    QTest::newRow("3600") << 3600 << "1:00:00";
    QTest::newRow("3725") << 3725 << "1:02:05";
    QTest::newRow("-75") << -75 << "-1:15";
}

void TestNewsroomWindow::formatDuration()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(NewsroomWindow::formatDuration(seconds), text);
}

// The words are matched exactly. "Approved" with a capital is not a known status and falls back to
// the grey that a draft has.
void TestNewsroomWindow::statusColors()
{
    QCOMPARE(NewsroomWindow::statusColor("approved"), QColor(40, 200, 100));
    QCOMPARE(NewsroomWindow::statusColor("edited"), QColor(110, 180, 255));
    QCOMPARE(NewsroomWindow::statusColor("ready"), QColor(245, 166, 35));
    QCOMPARE(NewsroomWindow::statusColor("killed"), QColor(120, 120, 126));
    QCOMPARE(NewsroomWindow::statusColor("draft"), QColor(180, 180, 186));
    QCOMPARE(NewsroomWindow::statusColor("Approved"), QColor(180, 180, 186));
}

// Page numbers out of range are pulled to the nearest page instead of being refused: -3 becomes 0
// and 99 becomes 7, the last page.
void TestNewsroomWindow::pages_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("shown");
    QTest::newRow("-3") << -3 << 0;
    QTest::newRow("99") << 99 << 7;
    QTest::newRow("4") << 4 << 4;
}

void TestNewsroomWindow::pages()
{
    QFETCH(int, asked);
    QFETCH(int, shown);
    Studio s;
    QVERIFY(qobject_cast<QDialog *>(s.window.get()));
    QCOMPARE(s.window->windowTitle(), QStringLiteral("Newsroom"));
    QCOMPARE(s.window->size(), QSize(1480, 900));
    QCOMPARE(s.window->currentPage(), 0);
    if (shown)
        s.window->showPage(0);
    // Counted after the window stands on page 0, so that the difference below comes from the asked
    // page alone.
    const int before = s.window->fullRefreshes();
    s.window->showPage(asked);
    QCOMPARE(s.window->currentPage(), shown);
    // Changing the page costs one full refresh. Asking for -3 ends on page 0, which is already
    // shown, and refreshes nothing.
    QCOMPARE(s.window->fullRefreshes(), before + (shown ? 1 : 0));
    QVERIFY(s.window->currentShowId().isEmpty());
}

// The strapHeadlines, tickerText, nameTitle and journalistsAddress members start out as forwards
// to the four callbacks set here. The callbacks are set after the window was built, so a forward
// has to look up its target when it is called. Other tests replace the outer members themselves.
void TestNewsroomWindow::callbacksForward()
{
    Studio s;
    NewsroomWindow &w = *s.window;
    int called = 0;
    w.headlinesChosen = [&called](const QStringList &) { ++called; };
    w.tickerTextChosen = [&called](const QString &) { ++called; };
    w.lowerThirdChosen = [&called](const QString &, const QString &) { ++called; };
    w.pageAddress = [] { return QStringLiteral("http://a:1/newsroom"); };
    w.strapHeadlines({});
    w.tickerText({});
    w.nameTitle({}, {});
    QCOMPARE(called, 3);
    QCOMPARE(w.journalistsAddress(), QStringLiteral("http://a:1/newsroom"));
    // GoOn is a second name for Go, so both give the same number in the log of calls.
    QVERIFY(NewsroomWindow::Transport::GoOn == NewsroomWindow::Transport::Go);
    QCOMPARE(int(NewsroomWindow::Transport::Stop), 2);
}

// The number is how far the planned stories run over the show's length. Up to 30 s short is green,
// more than that is amber, and a single second too long is red. The rows sit right at those edges:
// -30 and -31, 0 and +1.
void TestNewsroomWindow::readoutColors_data()
{
    QTest::addColumn<int>("over");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color");
    QTest::newRow("0") << 0 << "0:00"
                       << "#28c864";
    QTest::newRow("+1") << 1 << "+0:01"
                        << "#ff5a64";
    QTest::newRow("-30") << -30 << "-0:30"
                         << "#28c864";
    QTest::newRow("-31") << -31 << "-0:31"
                         << "#f5a623";
    QTest::newRow("empty show") << -1800 << "-30:00"
                                << "#f5a623";
}

void TestNewsroomWindow::readoutColors()
{
    QFETCH(int, over);
    QFETCH(QString, text);
    QFETCH(QString, color);
    Studio s;
    const QString id = s.show()->id;
    // The value -1800 stands for a show with no story at all: nothing planned against 1800 s gives
    // -30:00. Otherwise one story makes up the whole total; for -31 it is planned at 1769 s.
    if (over != -1800)
        s.story(id, "only", 1800 + over);
    s.window->refreshAll();
    // The readouts come in a fixed order that the tests use by index: start of the show, its
    // length, the planned total, the time over or under, and the time left of the story on air.
    QCOMPARE(s.window->readouts().at(3), text);
    QVERIFY2(s.window->readoutStyle(3).contains(color), qPrintable(s.window->readoutStyle(3)));
    if (over == -1800)
        QCOMPARE(s.window->readouts().at(2), QStringLiteral("0:00"));
    QCOMPARE(s.window->readouts().at(0), QStringLiteral("19:00:00"));
    QCOMPARE(s.window->readouts().at(1), QStringLiteral("30:00"));
}

void TestNewsroomWindow::startsAndBackTimes()
{
    Studio s;
    // With no show open the five readouts are dashes, not zeros, so that nothing looks like a real
    // time.
    QCOMPARE(s.window->readouts(), QStringList(5, QStringLiteral("--:--")));
    const QString id = s.show()->id;
    s.story(id, "one", 600);
    s.story(id, "two", 900);
    s.window->refreshAll();
    // Column 7 counts forward from the show's start: the second story begins 600 s after 19:00, at
    // 19:10.
    QCOMPARE(s.column(7), (QStringList{"19:00:00", "19:10:00"}));
    // Column 8 counts backward from the show's end, the latest a story may start for the rest to
    // fit. The show ends at 19:30, so the last story, 900 s long, must start at 19:15 and the one
    // before it, 600 s long, at 19:05.
    QCOMPARE(s.column(8), (QStringList{"19:05:00", "19:15:00"}));
    QCOMPARE(s.column(6), (QStringList{"10:00", "15:00"}));
    QCOMPARE(s.window->readouts().at(2), QStringLiteral("25:00"));
    // Planned are 600 + 900 = 1500 s, or 25:00, against 1800 s: five minutes short.
    QCOMPARE(s.window->readouts().at(3), QStringLiteral("-5:00"));
}

// Both columns must wrap around midnight. The show runs from 23:50 to 00:20. Forward, 900 s after
// 23:50 is 00:05. Backward, 60 s before 00:20 is 00:19 and 900 s before that is 00:04.
void TestNewsroomWindow::acrossMidnight()
{
    Studio s;
    const QString id = s.show("Late", QTime(23, 50), 1800)->id;
    s.story(id, "one", 900);
    s.story(id, "two", 60);
    s.window->refreshAll();
    QCOMPARE(s.column(7), (QStringList{"23:50:00", "00:05:00"}));
    QCOMPARE(s.column(8), (QStringList{"00:04:00", "00:19:00"}));
}

void TestNewsroomWindow::notCountedAndOnAir()
{
    Studio s;
    const QString id = s.show()->id;
    s.story(id, "one", 60);
    News::Story *floated = s.story(id, "floated", 60);
    floated->floated = true;
    // The id is taken now because adding the stories below may move this one in the list, and the
    // pointer would then no longer be good.
    const QString floatedId = floated->id;
    s.story(id, "killed", 60, "killed");
    News::Story *v = s.story(id, "video", 60);
    v->video = QStringLiteral("/v.mp4");
    // 83500 ms is expected as 1:23: the half second is dropped, not rounded up.
    v->videoMs = 83500;
    s.story(id, "wanted", 60)->videoStatus = QStringLiteral("wanted");
    s.story(id, "hot", 60)->kind = QStringLiteral("breaking");
    // A story that does not count can still be taken by its id. It then carries the on-air mark
    // together with the dash, where a counted story has its number.
    s.window->takeStory(floatedId);
    s.window->refreshAll();
    // The floated and the killed story get a dash and use up no number, so the story after them is
    // 2.
    QCOMPARE(s.column(0), (QStringList{"1", "● –", "–", "2", "3", "4"}));
    QCOMPARE(s.column(7).at(3), QStringLiteral("19:01:00")); // not moved by the two that do not count
    // A story with a video shows its length. One without a video shows its video status if that
    // says one is wanted, and is otherwise blank.
    QCOMPARE(s.column(5), (QStringList{"", "", "", "▣ 1:23", "Video needed", ""}));
    QTableWidget *t = s.window->rundownTable();
    // The red of the story on air goes over the row's other colours, but the italics of a floated
    // story remain, so both facts can be read from one row.
    QCOMPARE(t->item(1, 1)->background().color(), QColor(120, 14, 22));
    QCOMPARE(t->item(1, 1)->foreground().color(), QColor(Qt::white));
    QVERIFY(t->item(1, 1)->font().italic());
    QVERIFY(t->item(2, 1)->font().strikeOut());
    QCOMPARE(t->item(2, 1)->foreground().color(), QColor(120, 120, 126));
    // Column 2 holds the kind, and breaking news is set in red there even when it is not on air.
    QCOMPARE(t->item(5, 2)->foreground().color(), QColor(255, 90, 100));
    QCOMPARE(t->item(0, 4)->foreground().color(), QColor(180, 180, 186));
}

void TestNewsroomWindow::burstRefreshesOnce()
{
    Studio s;
    s.show();
    s.window->showPage(2);
    // Read after the page change, which makes a full refresh of its own.
    const int before = s.window->fullRefreshes();
    QElapsedTimer timer;
    timer.start();
    // The three changes come about 30 ms apart, each while the refresh asked for by the one before
    // is still waiting, so that they can be gathered into one.
    for (int i = 0; i < 3; ++i) {
        s.news.addHeadline(QStringLiteral("h%1").arg(i), {});
        QTest::qWait(30);
    }
    QTest::qWait(60);
    // About 90 ms after the last change and 150 ms after the first there is still no refresh. The
    // wait must be long enough to take in the whole burst.
    QCOMPARE(s.window->fullRefreshes(), before);
    QTRY_COMPARE(s.window->fullRefreshes(), before + 1);
    // Waits on after the refresh, to catch a second one left over from the earlier changes.
    QTest::qWait(300);
    QCOMPARE(s.window->fullRefreshes(), before + 1);
}

void TestNewsroomWindow::selfEditKeepsFocus()
{
    Studio s;
    s.window->show();
    // Keyboard focus needs a window that is really shown; without this the check of hasFocus() at
    // the end would say nothing.
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    const QString id = s.show()->id;
    s.story(id, "one", 60);
    s.window->refreshAll();
    s.window->openStoryAt(0);
    auto *slug = s.window->findChild<QLineEdit *>(QStringLiteral("storySlug"));
    QVERIFY(slug && slug->isEnabled());
    QCOMPARE(slug->text(), QStringLiteral("one"));
    slug->setFocus();
    QTest::qWait(200); // the refresh the new story asked for
    // Both counters are read after the pending refresh has run, or it would be mistaken for one
    // caused by the typing.
    const int full = s.window->fullRefreshes();
    const int rundown = s.window->rundownRefreshes();
    // The letter goes to the end of "one", so the slug becomes "oneX" and the cursor stands at 4.
    QTest::keyClicks(slug, "X");
    QCOMPARE(s.news.findRundown(id)->stories.first().slug, QStringLiteral("oneX"));
    // Typing in the editor brings only the rundown table up to date. A full refresh would also
    // reload the editor, and the operator could lose the cursor in the middle of a word, so that
    // counter must not move.
    QTRY_VERIFY(s.window->rundownRefreshes() > rundown);
    QTest::qWait(200);
    QCOMPARE(s.window->fullRefreshes(), full);
    QVERIFY(slug->hasFocus());
    QCOMPARE(slug->cursorPosition(), 4);
    QCOMPARE(s.column(1), QStringList{"oneX"});
}

void TestNewsroomWindow::openStoryAtAndMoves()
{
    Studio s;
    s.window->openStoryAt(0); // no show
    QVERIFY(s.window->openStoryId().isEmpty());
    const QString id = s.show()->id;
    s.story(id, "a", 60);
    s.story(id, "b", 60);
    s.window->refreshAll();
    s.window->openStoryAt(-1);
    // With two stories the valid rows are 0 and 1, so -1 and 2 are both out of range. They are
    // ignored and nothing is opened.
    s.window->openStoryAt(2);
    QVERIFY(s.window->openStoryId().isEmpty());
    s.window->openStoryAt(0);
    s.window->moveStory(-1); // the first row cannot go earlier
    QCOMPARE(s.column(1), (QStringList{"a", "b"}));
    s.window->moveStory(1);
    // The table catches up a little later, so the check tries again until the new order shows.
    QTRY_COMPARE(s.column(1), (QStringList{"b", "a"}));
    QCOMPARE(s.window->rundownTable()->currentRow(), 1); // the selection follows the story
    s.window->moveStory(1);                              // the last row cannot go later
    QCOMPARE(s.news.findRundown(id)->stories.last().slug, QStringLiteral("a"));
    s.window->duplicateStory();
    // Looked up afresh after the copy was added, rather than held over from before the change.
    const News::Rundown *r = s.news.findRundown(id);
    QCOMPARE(r->stories.size(), 3);
    QCOMPARE(r->stories.last().slug, QStringLiteral("a (copy)"));
    // The copy starts its own history with a single version, and it becomes the story open in the
    // editor.
    QCOMPARE(r->stories.last().versions.size(), 1);
    QCOMPARE(s.window->openStoryId(), r->stories.last().id);
}

void TestNewsroomWindow::takeNextSkips()
{
    Studio s;
    // Without a show this must simply do nothing, as there is no rundown to look through.
    s.window->takeNext(-1);
    const QString id = s.show()->id;
    s.story(id, "a", 60);
    s.story(id, "floated", 60)->floated = true;
    s.story(id, "dropped", 60, "killed");
    s.story(id, "b", 60);
    s.window->refreshAll();
    s.window->takeNext(-1); // nothing on air: storyPrev takes nothing
    QVERIFY(s.calls.isEmpty());
    s.window->takeNext(1);
    QCOMPARE(s.calls, QStringList{"air a Ann Head a Desk"});
    // From a the next counted story is b: the floated and the killed story between them are passed
    // over.
    s.window->takeNext(1);
    QCOMPARE(s.calls.last(), QStringLiteral("air b Ann Head b Desk"));
    s.window->takeNext(1); // the last: nothing
    QCOMPARE(s.calls.size(), 2);
    // Going back passes over the same two stories, from b to a.
    s.window->takePrevious();
    QCOMPARE(s.calls.last(), QStringLiteral("air a Ann Head a Desk"));
}

// The rundown's keys are greyed with nothing to act on: the show's keys
// without a show, the story's without a chosen story, Pause with none on air.
void TestNewsroomWindow::rundownKeysGreyUntilTheyCanAct()
{
    Studio s;
    s.window->refreshAll();
    // Looks the key up by its text on every use instead of keeping a pointer. The texts are
    // therefore part of what is tested, and a key renamed in the window must be renamed here too.
    auto key = [&s](const QString &text) { return testsupport::pushButtonReading(s.window.get(), text); };
    const QStringList showKeys{"Show settings", "To the archive", "New story", "Videos to Playout"};
    const QStringList storyKeys{"Duplicate", "▲", "▼", "Float", "TAKE"};
    const QString pause = QStringLiteral("‖ Pause");
    // Gives one digit per key in the order of the list, 1 for enabled, so that a failed comparison
    // shows at once which key is wrong.
    auto enabled = [&](const QStringList &texts) {
        QString out;
        for (const QString &text : texts)
            out += key(text)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    for (const QString &text : showKeys + storyKeys + QStringList{pause})
        QVERIFY2(key(text), qPrintable(text));
    // TAKE is red only while it can take: greyed, it looks greyed too.
    const auto takeLooksRed = [&key] {
        // Samples the key's own face three pixels in from the left edge at half height, so that
        // its text doesn't disturb the colour.
        const QImage drawn = key("TAKE")->grab().toImage();
        const QColor c = drawn.pixelColor(3, drawn.height() / 2);
        return c.red() > 150 && c.green() < 100;
    };
    // Ten keys: four for the show, five for the story and Pause, none of them usable without a
    // show.
    QCOMPARE(enabled(showKeys + storyKeys + QStringList{pause}), QStringLiteral("0000000000"));
    // Greyed, each says what it waits for; able again, its own tip is back.
    QCOMPARE(key("To the archive")->toolTip(), QStringLiteral("Make a show with \"New show\" first."));
    const QString id = s.show()->id;
    QCOMPARE(enabled(showKeys), QStringLiteral("1111"));
    // A show alone is not enough: the five story keys wait for a chosen story and Pause for one on
    // air.
    QCOMPARE(enabled(storyKeys + QStringList{pause}), QStringLiteral("000000"));
    QCOMPARE(key("To the archive")->toolTip(),
             QStringLiteral("Puts the finished show among the earlier shows; its videos stay in the video archive"));
    for (const QString &text : storyKeys)
        QCOMPARE(key(text)->toolTip(), QStringLiteral("Choose a story on the Rundown page first."));
    QVERIFY(!takeLooksRed());
    s.story(id, "a", 60);
    s.story(id, "b", 60);
    s.window->refreshAll();
    s.window->openStoryAt(0);
    QCOMPARE(enabled(storyKeys), QStringLiteral("11111"));
    QVERIFY(takeLooksRed());
    QCOMPARE(key("Float")->toolTip(),
             QStringLiteral("Keeps the story in the rundown but out of the show and its timing"));
    QVERIFY(!key(pause)->isEnabled());
    // TAKE puts the open story on air, and that is what Pause was waiting for.
    key("TAKE")->click();
    QTest::qWait(0);
    s.window->refreshAll();
    QVERIFY(key(pause)->isEnabled());
    // With a story on air the Pause key stays down. With none it would let itself up again, as
    // holdTenSeconds() describes.
    key(pause)->click();
    QVERIFY(key(pause)->isChecked());
}

// "Next story" is greyed where it would take nothing, and its tip says why.
void TestNewsroomWindow::nextStoryGreyedAtTheShowsEnd()
{
    Studio s;
    auto *next = s.window->findChild<QPushButton *>(QStringLiteral("nextStory"));
    QVERIFY(next);
    // Checks the state and the reason together, so a key greyed for the wrong reason fails as
    // well.
    const auto greyedWith = [next](const QString &why) { return !next->isEnabled() && next->toolTip() == why; };
    QVERIFY(greyedWith(QStringLiteral("Make a show with \"New show\" first.")));
    const QString id = s.show()->id;
    QVERIFY(greyedWith(QStringLiteral("The show has no story to take yet.")));
    // A floated story cannot be next, so a show holding nothing else is answered like an empty
    // show.
    s.story(id, "floated", 60)->floated = true;
    s.window->refreshAll();
    QVERIFY(greyedWith(QStringLiteral("The show has no story to take yet.")));
    // One counted story is enough to enable the key; the killed one behind it must not count as a
    // follower later.
    s.story(id, "a", 60);
    s.story(id, "dropped", 60, "killed");
    s.window->refreshAll();
    QVERIFY(next->isEnabled());
    QCOMPARE(next->toolTip(), QStringLiteral("Takes the next story of the show"));
    next->click();
    QCOMPARE(s.calls, QStringList{"air a Ann Head a Desk"});
    // The last counted story on air: nothing follows it.
    QTRY_VERIFY(greyedWith(QStringLiteral("No story of the show follows the one on air.")));
    // The story on air is in row 1 but has number 1, not 2, because the floated story in row 0
    // takes no number.
    QCOMPARE(s.column(0).at(1), QStringLiteral("● 1"));
    // The new story lands behind the killed one, so the key has to pass over that to reach it.
    s.story(id, "b", 60);
    s.window->refreshAll();
    next->click();
    QCOMPARE(s.calls.last(), QStringLiteral("air b Ann Head b Desk"));
}

// What the user does on a page, in order: "type <field> <text>", "choose
// <table> <row>", "earlier <row>", "story <row>" (opened on the Rundown page),
// "greyed <why>" (the key still waits, saying why). What a reader shows
// before and after the press is compared.
void TestNewsroomWindow::pageKeysSayWhatTheyWaitFor_data()
{
    // Each row names the page, the text of the key, the tip it has while greyed, the steps that
    // enable it, and what to read before and after the press. A new key needs a row here, and an
    // entry in kOwnTips if it has a tip of its own.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString noHeadline = QStringLiteral("Choose one or more headlines in the list first.");
    const QString noGraphic = QStringLiteral("Choose a graphic in the list first.");
    const QString noClip = QStringLiteral("Choose a video in the archive first.");
    const QString noStory = QStringLiteral("Choose a story on the Rundown page first.");
    const QString noPerson = QStringLiteral("Choose a person in the list first.");
    const QString noEarlier = QStringLiteral("Choose an earlier show first.");
    const int headlines = NewsroomWindow::HeadlinesPage;
    // The first step types a lone blank, which must leave the key greyed: a blank headline is no
    // headline. The added headline shows up first because the list has the newest on top.
    QTest::newRow("headline add") << headlines << "Add"
                                  << "Type the headline first."
                                  << QStringList{"type newHeadline  ", "greyed Type the headline first.",
                                                 "type newHeadline Bridge open"}
                                  << "headlines"
                                  << "h2|h1"
                                  << "Bridge open|h2|h1";
    // The newest headline is on top, so row 1 is h1 and h2 is the one left.
    QTest::newRow("headline delete") << headlines << "Delete" << noHeadline << QStringList{"choose headlineTable 1"}
                                     << "headlines"
                                     << "h2|h1"
                                     << "h2";
    QTest::newRow("headlines to the strap")
        << headlines << "Chosen to the strap" << noHeadline << QStringList{"choose headlineTable 0"} << "calls"
        << ""
        << "strap h2";
    QTest::newRow("headlines to the ticker")
        << headlines << "Chosen to the ticker" << noHeadline << QStringList{"choose headlineTable 1"} << "calls"
        << ""
        << "ticker h1";
    const int graphics = NewsroomWindow::GraphicsPage;
    QTest::newRow("graphic add") << graphics << "Add"
                                 << "Type the name or the headline first."
                                 << QStringList{"type graphicLine2 Mayor", "type graphicLine1 Bo Dahl"} << "graphics"
                                 << "Cleo Park"
                                 << "Cleo Park|Bo Dahl";
    // The list starts with a single graphic, so an empty reading afterwards means that it is gone.
    QTest::newRow("graphic delete") << graphics << "Delete" << noGraphic << QStringList{"choose graphicsTable 0"}
                                    << "graphics"
                                    << "Cleo Park"
                                    << "";
    QTest::newRow("graphic ready now") << graphics << "Ready now" << noGraphic << QStringList{"choose graphicsTable 0"}
                                       << "calls"
                                       << ""
                                       << "title Cleo Park|Reporter";
    // This key waits for two things in turn. Once a graphic is chosen the tip changes to the
    // missing story, and opening one enables the key. The pressed key replaces the name Ann that
    // story() had set.
    QTest::newRow("graphic into the open story")
        << graphics << "Into the open story" << noGraphic
        << QStringList{"choose graphicsTable 0", "greyed " + noStory, "story 0"} << "story"
        << "Ann"
        << "Cleo Park";
    const int archive = NewsroomWindow::ArchivePage;
    QTest::newRow("clip out of the archive")
        << archive << "Take out of the archive" << noClip << QStringList{"choose archiveTable 0"} << "archive"
        << "Storm"
        << "";
    // The folder is opened, not the file, so what the catcher gets is the path without the file
    // name.
    QTest::newRow("clip's folder") << archive << "Show the file" << noClip << QStringList{"choose archiveTable 0"}
                                   << "folders"
                                   << "" << JORV_SOURCE_DIR;
    QTest::newRow("clip to playout") << archive << "To Playout" << noClip << QStringList{"choose archiveTable 0"}
                                     << "calls"
                                     << ""
                                     << "playout " JORV_SOURCE_DIR "/CMakeLists.txt";
    // The same double condition as for graphics, but met the other way round: with a story open
    // and no video chosen, the tip must still ask for the video.
    QTest::newRow("clip into the open story")
        << archive << "Into the open story" << noClip
        << QStringList{"story 0", "greyed " + noClip, "choose archiveTable 0"} << "video"
        << "" << JORV_SOURCE_DIR "/CMakeLists.txt";
    const int staff = NewsroomWindow::StaffPage;
    // The phone number typed first is not what the key waits for; the name is.
    QTest::newRow("person add") << staff << "Add or change"
                                << "Type the person's name first."
                                << QStringList{"type personPhone 555", "type personName Cy"} << "staff"
                                << "Ann Lee"
                                << "Ann Lee|Cy";
    QTest::newRow("person remove") << staff << "Remove" << noPerson << QStringList{"choose staffTable 0"} << "staff"
                                   << "Ann Lee"
                                   << "";
    const int earlier = NewsroomWindow::EarlierPage;
    QTest::newRow("show open again") << earlier << "Open again" << noEarlier << QStringList{"earlier 0"} << "earlier"
                                     << "Old"
                                     << "";
    QTest::newRow("show deleted for good")
        << earlier << "Delete for good" << noEarlier << QStringList{"earlier 0"} << "earlier"
        << "Old"
        << "";
    // A chosen show is not enough, one of its stories must be chosen too. The copy is read from
    // the open show's rundown, where it goes behind the story already there.
    QTest::newRow("story into the open show")
        << earlier << "Story into the open show" << noEarlier
        << QStringList{"earlier 0", "greyed Choose one of its stories first.", "choose earlierStories 0"} << "rundown"
        << "a"
        << "a|old one";
}

// The tips the keys have while they can act.
const QHash<QString, QString> kOwnTips{
    {"Chosen to the strap", "The chosen headlines take turns in the news strap"},
    {"Ready now", "A name title goes to Titles; a headline to the news strap"},
    {"Take out of the archive", "The file itself stays where it is"},
    {"Add or change", "A person with this name is changed; a new name is added"},
    {"Story into the open show", "A copy of the chosen story goes to the end of the show open on the Rundown page"}};

void TestNewsroomWindow::pageKeysSayWhatTheyWaitFor()
{
    QFETCH(int, page);
    QFETCH(QString, key);
    QFETCH(QString, why);
    QFETCH(QStringList, steps);
    QFETCH(QString, reader);
    QFETCH(QString, before);
    QFETCH(QString, after);
    Studio s;
    // Declared after the studio, so it goes first and the desktop's handler is given back before
    // the window is destroyed.
    FolderCatcher folders;
    // These three replace the window's own forwards and write into the same log as the callbacks
    // of Studio, so the reader "calls" sees everything sent out in one list.
    s.window->strapHeadlines = [&s](const QStringList &h) { s.calls << "strap " + h.join('|'); };
    s.window->tickerText = [&s](const QString &t) { s.calls << "ticker " + t; };
    s.window->nameTitle = [&s](const QString &n, const QString &t) { s.calls << "title " + n + "|" + t; };
    const QString show = s.show()->id;
    s.story(show, "a", 60);
    // h1 is added before h2, so the page shows h2 in row 0 and h1 in row 1, as the rows above
    // expect.
    s.news.addHeadline(QStringLiteral("h1"), QString());
    s.news.addHeadline(QStringLiteral("h2"), QString());
    s.news.graphics() << News::Graphic{"g1", "Cleo Park", "lower", "Cleo Park", "Reporter"};
    s.news.clips() << News::Clip{"c1", JORV_SOURCE_DIR "/CMakeLists.txt", "Storm", "", "", 1, 61500};
    s.news.staff() << News::Person{"p1", "Ann Lee", "reporter", {}, {}, {}};
    // The earlier show gets its story first and is archived afterwards, while the show made above
    // remains the open one.
    const QString old = s.news.addRundown(QStringLiteral("Old"), QDate(2025, 3, 3), QTime(19, 30), 1800)->id;
    s.story(old, "old one", 60);
    s.news.archiveRundown(old);
    s.window->show();
    s.window->showPage(page);
    // The key is looked for on the current page only, because texts such as "Add" and "Delete"
    // occur on more than one page.
    QWidget *shown = s.window->findChild<QTabWidget *>()->currentWidget();
    QPushButton *pressed = testsupport::pushButtonReading(shown, key);
    QVERIFY(pressed);
    // Turns whatever the row wants to read into one line with the entries separated by bars. The
    // last branch handles both "story" and "video", reading the first story of the open show again
    // from the newsroom each time.
    const auto read = [&]() -> QString {
        QStringList texts;
        const auto column = [&texts](const QTableWidget *t, int c) {
            for (int r = 0; r < t->rowCount(); ++r)
                texts << t->item(r, c)->text();
        };
        // The column numbers are those of the visible text in each table: the headline itself, the
        // graphic's name, the video's title, the person's name and the story's slug.
        if (reader == QLatin1String("headlines"))
            column(s.window->headlineTable(), 2);
        else if (reader == QLatin1String("graphics"))
            column(s.window->graphicsTable(), 1);
        else if (reader == QLatin1String("archive"))
            column(s.window->archiveTable(), 1);
        else if (reader == QLatin1String("staff"))
            column(s.window->staffTable(), 0);
        else if (reader == QLatin1String("rundown"))
            column(s.window->rundownTable(), 1);
        else if (reader == QLatin1String("earlier"))
            for (int r = 0; r < s.window->earlierShowsList()->count(); ++r)
                texts << s.window->earlierShowsList()->item(r)->text().section(QStringLiteral("·  "), 1);
        else if (reader == QLatin1String("calls"))
            texts = s.calls;
        else if (reader == QLatin1String("folders"))
            texts = folders.opened;
        else if (const News::Story *story = s.news.findStory(s.news.findRundown(show)->stories.first().id))
            texts << (reader == QLatin1String("story") ? story->lowerName : story->video);
        return texts.join(u'|');
    };
    // Nothing chosen or typed yet: greyed, saying what it waits for.
    QVERIFY(!pressed->isEnabled());
    QCOMPARE(pressed->toolTip(), why);
    // A step is split at its first two spaces, so the text to type may itself have spaces: "type
    // newHeadline Bridge open" types "Bridge open".
    for (const QString &step : std::as_const(steps)) {
        const QString what = step.section(u' ', 0, 0);
        const QString name = step.section(u' ', 1, 1);
        const QString rest = step.section(u' ', 2);
        if (what == QLatin1String("type")) {
            s.window->findChild<QLineEdit *>(name)->setText(rest);
        } else if (what == QLatin1String("choose")) {
            auto *table = s.window->findChild<QTableWidget *>(name);
            // The row is made both the current one and the selected one, since the headline list
            // works on the selection while the graphics and the archive go by the current row.
            table->setCurrentCell(rest.toInt(), 0);
            table->selectRow(rest.toInt());
        } else if (what == QLatin1String("earlier")) {
            s.window->earlierShowsList()->setCurrentRow(name.toInt());
        } else if (what == QLatin1String("story")) {
            s.window->openStoryAt(name.toInt());
        } else {
            // Any other step word lands here and is taken as "greyed". Its reason begins after the
            // first space and may hold several words, which is why name and rest are not used.
            QVERIFY2(!pressed->isEnabled(), qPrintable(step));
            QCOMPARE(pressed->toolTip(), step.section(u' ', 1));
        }
    }
    QVERIFY(pressed->isEnabled());
    // A key without an entry in kOwnTips gives an empty string here, so such a key must have no
    // tip at all once it can act.
    QCOMPARE(pressed->toolTip(), kOwnTips.value(key));
    QCOMPARE(read(), before);
    if (key == QLatin1String("Delete for good"))
        answerNextBox(QMessageBox::Yes);
    // A real click, which a greyed key would ignore. The answer to the question about deleting has
    // to be queued before it, because the click does not return while the box is open.
    QTest::mouseClick(pressed, Qt::LeftButton);
    QTRY_COMPARE(read(), after);
}

void TestNewsroomWindow::holdTenSeconds()
{
    Studio s;
    const QString id = s.show()->id;
    s.story(id, "a", 60);
    s.window->refreshAll();
    s.window->holdStory(true); // nothing on air: unchecks itself, sends nothing
    QVERIFY(s.calls.isEmpty());
    s.window->takeNext(1);
    // The story is planned at 60 s; after 20 s on air 40 s are left.
    s.clock->advance(20000);
    s.window->holdStory(true);
    QCOMPARE(s.window->readouts().at(4), QStringLiteral("0:40"));
    s.clock->advance(10000);
    QTest::qWait(0);
    s.window->refreshAll();
    QCOMPARE(s.window->readouts().at(4), QStringLiteral("0:40")); // stands still
    // Going on does not make up for the pause: the time left continues from 0:40, where it
    // stopped.
    s.window->holdStory(false);
    QCOMPARE(s.window->readouts().at(4), QStringLiteral("0:40"));
    s.clock->advance(40000);
    s.window->refreshAll();
    QCOMPARE(s.window->readouts().at(4), QStringLiteral("0:00")); // 10 s later than without the hold
    s.clock->advance(5000);
    s.window->refreshAll();
    // Since the take 75 s have gone by, 10 of them held, so 65 s count against the planned 60 and
    // the readout goes below zero.
    QCOMPARE(s.window->readouts().at(4), QStringLiteral("-0:05"));
    // The first entry, the take itself, is left out. One hold and one go follow, which also proves
    // that the attempt to hold with nothing on air sent nothing.
    QCOMPARE(s.calls.mid(1), (QStringList{"transport 0", "transport 1"}));
}

void TestNewsroomWindow::goBeforeStoryToAir()
{
    Studio s;
    const QString id = s.show()->id;
    s.story(id, "a", 60);
    const QString b = s.story(id, "b", 60)->id;
    s.window->refreshAll();
    s.window->takeNext(1);
    s.clock->advance(30000);
    s.window->holdStory(true);
    // Clears the take and the hold from the log, so that the order of the next two calls stands
    // alone.
    s.calls.clear();
    s.window->takeStory(b);
    // Taking a story ends the hold first: the studio is told to go on before the new story reaches
    // it. The other way round, the new story would arrive while everything is still held.
    QCOMPARE(s.calls, (QStringList{"transport 1", "air b Ann Head b Desk"}));
    s.window->refreshAll();
    QCOMPARE(s.window->readouts().at(4), QStringLiteral("1:00")); // the new story's clock from zero
}

void TestNewsroomWindow::takeOfAnotherShow()
{
    Studio s;
    const QString first = s.show("First")->id;
    const QString second = s.show("Second")->id;
    s.story(first, "a", 60);
    const QString other = s.story(second, "x", 60)->id;
    s.window->refreshAll();
    // Adding the second show did not switch to it, so the take below really crosses from one show
    // to another.
    QCOMPARE(s.window->currentShowId(), first);
    // A take by id finds the story in whichever show has it, then opens that show and sets the
    // prompter to it, so the operator sees the rundown that is on air.
    s.window->takeStory(other);
    QCOMPARE(s.window->currentShowId(), second);
    QCOMPARE(s.prompter.rundownId(), second);
    QTRY_COMPARE(s.window->rundownTable()->currentRow(), 0);
    QCOMPARE(s.window->openStoryId(), other);
    QCOMPARE(s.news.findRundown(second)->current, other);
    // An id that belongs to no story is ignored: the log still holds just the one take.
    s.window->takeStory(QStringLiteral("none"));
    QCOMPARE(s.calls.size(), 1);
}

void TestNewsroomWindow::titlesFollowUnchecked()
{
    Studio s;
    const QString id = s.show()->id;
    const QString a = s.story(id, "a", 60)->id;
    s.window->refreshAll();
    // This box governs the name and the headline, the next one the scene. With both off, the story
    // still goes to air but with these fields blank.
    s.window->findChild<QCheckBox *>(QStringLiteral("titlesFollow"))->setChecked(false);
    s.window->findChild<QCheckBox *>(QStringLiteral("sceneToPreview"))->setChecked(false);
    s.window->takeStory(a);
    QCOMPARE(s.calls, QStringList{"air a   "});
    // The fields are blanked in what is sent out, not in the newsroom's story, which must keep its
    // titles for the next take.
    QCOMPARE(s.news.findStory(a)->lowerName, QStringLiteral("Ann"));
    QCOMPARE(s.news.findStory(a)->headline, QStringLiteral("Head a"));
}

void TestNewsroomWindow::stopEmptiesCurrent()
{
    Studio s;
    const QString first = s.show("First")->id;
    const QString second = s.show("Second")->id;
    const QString a = s.story(first, "a", 60)->id;
    s.story(second, "x", 60);
    s.window->refreshAll();
    s.window->takeStory(a);
    // Started by hand, so that the stop below has a running prompter to halt.
    s.prompter.setRunning(true);
    s.window->showPage(0);
    // The operator opens the other show, then stops.
    auto *chooser = s.window->findChild<QComboBox *>(QStringLiteral("showChooser"));
    chooser->setCurrentIndex(1);
    // The story on air belongs to the show that is no longer open. Stopping must still reach it,
    // and must leave the open show without a current story.
    s.window->stopStory();
    QVERIFY(!s.prompter.isRunning());
    QCOMPARE(s.calls.last(), QStringLiteral("transport 2"));
    QCOMPARE(s.window->readouts().at(4), QStringLiteral("--:--"));
    QVERIFY(s.news.findRundown(second)->current.isEmpty());
}

void TestNewsroomWindow::breakingWithoutShow()
{
    Studio s;
    // The words are only blanks and count as none, so the headline becomes the script.
    s.window->addBreakingStory(QStringLiteral("Bridge closed"), QStringLiteral("   "), true, false);
    QCOMPARE(s.news.rundowns().size(), 1);
    const News::Rundown &r = s.news.rundowns().first();
    QCOMPARE(r.name, QStringLiteral("Breaking news"));
    // Day and start come from the studio's clock, here noon on 1 January 2026. The show is given
    // the usual half hour.
    QCOMPARE(r.day, QDate(2026, 1, 1));
    QCOMPARE(r.start, QTime(12, 0));
    QCOMPARE(r.length, 1800);
    QCOMPARE(r.stories.size(), 1);
    const News::Story &b = r.stories.first();
    // The story is on air at once and counts as approved, with no further step by the operator.
    QCOMPARE(r.current, b.id);
    QCOMPARE(b.slug, QStringLiteral("BREAKING: Bridge closed"));
    QCOMPARE(b.kind, QStringLiteral("breaking"));
    QCOMPARE(b.script, QStringLiteral("Bridge closed"));
    QCOMPARE(b.status, QStringLiteral("approved"));
    QCOMPARE(b.approvedBy, QStringLiteral("Studio"));
    QCOMPARE(s.news.headlines().size(), 1);
    QCOMPARE(s.news.headlines().first().category, QStringLiteral("Breaking news"));
    // The strap and ticker are told before the story itself goes to air, so the breaking call is
    // first in the log and the take is last.
    QCOMPARE(s.calls.first(), QStringLiteral("breaking Bridge closed 1 0"));
    QVERIFY(s.calls.last().startsWith(QStringLiteral("air BREAKING: Bridge closed")));
    QCOMPARE(s.window->currentShowId(), r.id);
    // The editor is open on the story's live updates, for the lines that follow.
    auto *editor = s.window->findChild<QTabWidget *>(QStringLiteral("storyEditor"));
    QVERIFY(editor);
    QVERIFY2(editor->tabText(editor->currentIndex()).startsWith(QStringLiteral("Live updates")),
             qPrintable(editor->tabText(editor->currentIndex())));
}

void TestNewsroomWindow::breakingAfterThird()
{
    Studio s;
    const QString id = s.show()->id;
    for (const char *slug : {"a", "b", "c", "d"})
        s.story(id, QLatin1String(slug), 60);
    s.window->refreshAll();
    s.window->addBreakingStory(QStringLiteral("Fire"), QString(), true, true);
    QCOMPARE(s.news.findRundown(id)->stories.first().kind, QStringLiteral("breaking")); // nothing on air: first
    // The breaking story went in at the front, so a, b, c and d now stand at 1 to 4 and index 3 is
    // c.
    s.window->takeStory(s.news.findRundown(id)->stories[3].id);                         // the third of a, b, c
    s.window->addBreakingStory(QStringLiteral("Flood"), QStringLiteral(" Words "), false, true);
    const News::Rundown *r = s.news.findRundown(id);
    // With a story on air the new one goes right behind it, at index 4, and pushes d to the end.
    QCOMPARE(r->stories[4].slug, QStringLiteral("BREAKING: Flood"));
    QCOMPARE(r->stories[4].script, QStringLiteral("Words"));
    QCOMPARE(r->current, r->stories[4].id);
    QVERIFY(s.calls.contains(QStringLiteral("breaking Flood 0 1")));
    s.window->refreshAll();
    // The mark moves from c to the new story; two rows must not claim to be on air together.
    QVERIFY(s.column(0).at(4).startsWith(QStringLiteral("● ")));
    QVERIFY(!s.column(0).at(3).startsWith(QStringLiteral("● ")));
}

// The slug is cut to the first 60 characters of the headline after its prefix, to stay short in
// the table. The headline that viewers get keeps all 80.
void TestNewsroomWindow::breakingLongHeadline()
{
    Studio s;
    const QString headline = QString(80, QLatin1Char('h'));
    s.window->addBreakingStory(headline, {}, true, false);
    const News::Story &b = s.news.rundowns().first().stories.first();
    QCOMPARE(b.slug, QStringLiteral("BREAKING: ") + QString(60, QLatin1Char('h')));
    QCOMPARE(b.headline, headline);
}

void TestNewsroomWindow::deleteAsks()
{
    Studio s;
    const QString id = s.show()->id;
    s.story(id, "a", 60);
    s.window->refreshAll();
    s.window->openStoryAt(0);
    // The answer is queued before the call, since deleteStory() waits for the box.
    answerNextBox(QMessageBox::No);
    s.window->deleteStory();
    QCOMPARE(s.news.findRundown(id)->stories.size(), 1);
    answerNextBox(QMessageBox::Yes);
    s.window->deleteStory();
    QVERIFY(s.news.findRundown(id)->stories.isEmpty());
    // The deleted story must not stay open in the editor, where later typing would have no story
    // to go to.
    QVERIFY(s.window->openStoryId().isEmpty());
}

void TestNewsroomWindow::videosToPlayout()
{
    Studio s;
    const QString id = s.show()->id;
    s.story(id, "a", 60)->video = QStringLiteral(JORV_SOURCE_DIR "/CMakeLists.txt");
    // A file that is not on the disk is left out of the list, and so is the video of the floated
    // story below. One of the three videos remains.
    s.story(id, "missing", 60)->video = QStringLiteral("/nowhere/x.mp4");
    News::Story *f = s.story(id, "floated", 60);
    f->video = QStringLiteral(JORV_SOURCE_DIR "/CMakeLists.txt");
    f->floated = true;
    s.window->refreshAll();
    s.window->sendVideosToPlayout();
    QCOMPARE(s.calls, QStringList{"playout " JORV_SOURCE_DIR "/CMakeLists.txt"});
    // Without the first story just the missing file and the floated story are left. There is
    // nothing to send, so the window says so in a box and makes no call.
    s.news.findRundown(id)->stories.removeFirst();
    answerNextBox(QMessageBox::Ok);
    s.window->sendVideosToPlayout();
    QCOMPARE(s.calls.size(), 1);
}

void TestNewsroomWindow::prompterButton()
{
    Studio s;
    const QString id = s.show()->id;
    s.story(id, "a", 60);
    s.window->refreshAll();
    auto *button = s.window->findChild<QPushButton *>(QStringLiteral("prompterButton"));
    QCOMPARE(button->text(), QStringLiteral("Prompter"));
    // Showing the prompter also gives it the open show, so it has something to run from the start.
    s.window->togglePrompter();
    QVERIFY(s.prompter.isVisible());
    QCOMPARE(button->text(), QStringLiteral("Hide the prompter"));
    QCOMPARE(s.prompter.rundownId(), id);
    // Set on the prompter itself, to prove that the window's speed box follows a change made
    // elsewhere.
    s.prompter.setSpeed(5);
    QCOMPARE(s.window->findChild<QSpinBox *>(QStringLiteral("prompterSpeed"))->value(), 5);
    s.window->togglePrompter();
    QVERIFY(!s.prompter.isVisible());
    QCOMPARE(button->text(), QStringLiteral("Prompter"));
}

void TestNewsroomWindow::unknownWordsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("videoStatus");
    QTest::newRow("a phone's interview") << "interview"
                                         << "none";
    QTest::newRow("a system's video word") << "reader"
                                           << "pending";
}

void TestNewsroomWindow::unknownWordsKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, videoStatus);
    Studio s;
    const QString id = s.show()->id;
    News::Story *story = s.story(id, "a", 60);
    story->kind = kind;
    story->videoStatus = videoStatus;
    s.window->refreshAll();
    s.window->openStoryAt(0);
    auto *kinds = s.window->findChild<QComboBox *>(QStringLiteral("storyKind"));
    auto *videos = s.window->findChild<QComboBox *>(QStringLiteral("storyVideoStatus"));
    // A word the list doesn't have shows as the first entry. That is only display: the stored word
    // must not be replaced by what the box happens to show.
    QCOMPARE(kinds->currentIndex(), kinds->findData(kind) < 0 ? 0 : kinds->findData(kind));
    QCOMPARE(videos->currentIndex(), std::max(0, int(videos->findData(videoStatus))));
    // Another field edited: the stored words stay.
    s.window->findChild<QPlainTextEdit *>(QStringLiteral("storyNotes"))->setPlainText(QStringLiteral("call back"));
    // This is where it could go wrong: editing the notes saves the story, and a save that read the
    // boxes blindly would turn "pending" into their first entry.
    const News::Story *after = s.news.findStory(s.window->openStoryId());
    QCOMPARE(after->notes, QStringLiteral("call back"));
    QCOMPARE(after->kind, kind);
    QCOMPARE(after->videoStatus, videoStatus);
    // A word the operator picks is written.
    kinds->setCurrentIndex(kinds->findData(QStringLiteral("vo")));
    QCOMPARE(s.news.findStory(s.window->openStoryId())->kind, QStringLiteral("vo"));
    QCOMPARE(s.news.findStory(s.window->openStoryId())->videoStatus, videoStatus);
}

void TestNewsroomWindow::editorApprovalAndSystemStories()
{
    Studio s;
    const QString id = s.show()->id;
    s.story(id, "a", 60, "approved");
    News::Story *mos = s.story(id, "m", 60);
    // An id of the newsroom system marks the story as coming from there, and the editor then locks
    // its slug and script.
    mos->mosStory = QStringLiteral("x1");
    mos->script = QStringLiteral("From the system");
    s.window->refreshAll();
    s.window->openStoryAt(0);
    auto *notes = s.window->findChild<QPlainTextEdit *>(QStringLiteral("storyNotes"));
    auto *script = s.window->findChild<QPlainTextEdit *>(QStringLiteral("storyScript"));
    auto *status = s.window->findChild<QComboBox *>(QStringLiteral("storyStatus"));
    // Notes are not read on air, so changing them leaves the approval in place.
    notes->setPlainText(QStringLiteral("only notes"));
    QCOMPARE(s.news.findRundown(id)->stories[0].status, QStringLiteral("approved"));
    script->setPlainText(QStringLiteral("changed words"));
    // Changed words have not been approved by anyone, so the status drops from approved to edited,
    // in the story and in the box alike.
    QCOMPARE(s.news.findRundown(id)->stories[0].status, QStringLiteral("edited"));
    QCOMPARE(status->currentData().toString(), QStringLiteral("edited"));
    status->setCurrentIndex(status->findData(QStringLiteral("approved")));
    // Approving records who did it; as no name has been entered, that is "Studio".
    QCOMPARE(s.news.findRundown(id)->stories[0].approvedBy, QStringLiteral("Studio"));
    s.window->openStoryAt(1);
    QVERIFY(script->isReadOnly());
    QVERIFY(s.window->findChild<QLineEdit *>(QStringLiteral("storySlug"))->isReadOnly());
    QVERIFY(s.window->findChild<QLabel *>(QStringLiteral("storyCount"))
                ->text()
                .endsWith(QStringLiteral(" · from the newsroom system: its words change there")));
    // Notes stay open on a system's story because they belong to the studio, and saving them must
    // leave the system's words as they came.
    notes->setPlainText(QStringLiteral("system notes"));
    QCOMPARE(s.news.findRundown(id)->stories[1].notes, QStringLiteral("system notes"));
    QCOMPARE(s.news.findRundown(id)->stories[1].script, QStringLiteral("From the system"));
    // The show has two stories, so row 5 doesn't exist. Asking for it and refreshing afterwards
    // must do no harm.
    s.window->openStoryAt(5);
    s.window->refreshAll();
}

void TestNewsroomWindow::mosSystemsNamed()
{
    Studio s;
    s.window->showPage(NewsroomWindow::MosPage);
    auto *on = s.window->findChild<QCheckBox *>(QStringLiteral("mosOn"));
    auto *port = s.window->findChild<QSpinBox *>(QStringLiteral("mosPort"));
    auto *systems = s.window->findChild<QLineEdit *>(QStringLiteral("mosSystems"));
    auto *log = s.window->findChild<QTableWidget *>(QStringLiteral("mosLog"));
    QVERIFY(systems);
    QCOMPARE(systems->text(), QString());
    // The link uses two ports, the one set here and the next one up, so both have to be free.
    const int free = testsupport::freeMosPortPair();
    port->setValue(free);
    // The field is split at commas, the parts are trimmed and empty ones dropped, so this text
    // gives two entries. It is filled in before the link is switched on, so the list already holds
    // when the first peer connects.
    systems->setText(QStringLiteral(" 198.51.100.7 ,, 10.1.2.0/24 "));
    on->setChecked(true);
    QCOMPARE(s.news.mosSystems(), (QStringList{QStringLiteral("198.51.100.7"), QStringLiteral("10.1.2.0/24")}));
    // This computer is not one of them: closed unanswered, and the log says who.
    testsupport::MosPeer peer;
    QVERIFY(peer.connectTo(free));
    peer.send(testsupport::MosPeer::message(QStringLiteral("NCS1"), QStringLiteral("<mosReqAll/>")));
    // The connection itself succeeds, so refusing shows as silence: one second goes by without a
    // reply.
    QVERIFY(peer.replies(1, 1000).isEmpty());
    s.window->refreshAll();
    // The newest entry is in row 0, with the peer's address in column 1 and what happened in
    // column 2.
    QCOMPARE(log->item(0, 1)->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(log->item(0, 2)->text(), QStringLiteral("refused"));
    on->setChecked(false);
}

void TestNewsroomWindow::mosSystemNamedInMarkup_data()
{
    // The markup is written with XML entities, so it passes through the message as plain data and
    // comes out on this side as a name full of tags. The second column lists words of which at
    // least one must be readable on the page.
    QTest::addColumn<QString>("ncsId"); // as the system sends it, %1 a red picture on the local disk
    QTest::addColumn<QString>("words");
    QTest::newRow("a local picture") << "&lt;img src=&quot;%1&quot; width=300&gt;"
                                     << "img src|width=300";
    QTest::newRow("a red notice") << "&lt;font color=red size=6&gt;Licence expired&lt;/font&gt;"
                                  << "font color|color=red size";
}

// A newsroom system that names itself in markup is named as its characters
// on the MOS page: no picture from the disk, no notice of its own.
void TestNewsroomWindow::mosSystemNamedInMarkup()
{
    QFETCH(QString, ncsId);
    QFETCH(QString, words);
    QTemporaryDir dir;
    // A large plain red picture: if the label loaded it, red would be plain to see in the drawing.
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath(QStringLiteral("local.png"));
    QVERIFY(red.save(picture));
    // Only the picture's row has a place for a path; the other name is used as it stands.
    if (ncsId.contains(QLatin1String("%1")))
        ncsId = ncsId.arg(picture);
    Studio s;
    s.window->showPage(NewsroomWindow::MosPage);
    auto *state = s.window->findChild<QLabel *>(QStringLiteral("mosState"));
    const int free = testsupport::freeMosPortPair();
    s.window->findChild<QSpinBox *>(QStringLiteral("mosPort"))->setValue(free);
    s.window->findChild<QCheckBox *>(QStringLiteral("mosOn"))->setChecked(true);
    QVERIFY(s.mos.isListening());
    testsupport::MosPeer peer;
    QVERIFY(peer.connectTo(free));
    peer.send(testsupport::MosPeer::message(ncsId, QStringLiteral("<heartbeat/>")));
    // The answer shows that the message has been handled and the name is known, so the refresh
    // that follows can show it.
    QCOMPARE(peer.replies(1).size(), 1);
    s.window->refreshAll();
    // Undoes the entities, to get the name as the window has it after reading the XML.
    const QString named = QString(ncsId)
                              .replace(QLatin1String("&lt;"), QLatin1String("<"))
                              .replace(QLatin1String("&gt;"), QLatin1String(">"))
                              .replace(QLatin1String("&quot;"), QLatin1String("\""));
    QVERIFY2(state->text().endsWith(QStringLiteral("(%1)").arg(named)), qPrintable(state->text()));
    // The label's text is the same string whether it is drawn as characters or as markup, so the
    // drawing has to be examined too.
    const QImage shown = state->grab().toImage();
    // Red would come from the picture or from the notice's font colour. The state line itself is
    // green while listening.
    QCOMPARE(testsupport::inkPixels(shown, shown.rect(), Qt::red, 60), 0);
    // Enlarged three times, as small letters are hard for the text reader to make out.
    const QImage large = shown.scaled(shown.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString reading =
        testsupport::readInk(large, large.rect(), QColor(0x28, 0xc8, 0x64), QStringLiteral("eng"), large.height(), 110);
    // Any of the tag's words read shows the markup drawn as characters.
    const QStringList any = words.split(QLatin1Char('|'));
    QVERIFY2(std::any_of(any.cbegin(), any.cend(),
                         [&reading](const QString &w) { return testsupport::readsAs(reading, w); }),
             qPrintable(reading));
    // The rule behind the whole test: the label takes its text as plain text and doesn't guess
    // from its look whether it is markup.
    QCOMPARE(state->textFormat(), Qt::PlainText);
}

void TestNewsroomWindow::mosLinkPage()
{
    Studio s;
    s.window->showPage(NewsroomWindow::MosPage);
    auto *on = s.window->findChild<QCheckBox *>(QStringLiteral("mosOn"));
    auto *id = s.window->findChild<QLineEdit *>(QStringLiteral("mosId"));
    auto *port = s.window->findChild<QSpinBox *>(QStringLiteral("mosPort"));
    auto *state = s.window->findChild<QLabel *>(QStringLiteral("mosState"));
    auto *log = s.window->findChild<QTableWidget *>(QStringLiteral("mosLog"));
    QCOMPARE(state->text(), QStringLiteral("Off."));
    QCOMPARE(port->value(), 10540);
    const int free = testsupport::freeMosPortPair();
    port->setValue(free);
    // The id is stored trimmed, and the state line below shows it that way.
    id->setText(QStringLiteral("  studio.a  "));
    on->setChecked(true);
    QVERIFY(s.mos.isListening());
    QCOMPARE(s.news.mosId(), QStringLiteral("studio.a"));
    // The state names both ports, the one chosen and the next one up, since both must be open to
    // the newsroom system.
    QCOMPARE(state->text(),
             QStringLiteral("Listening on ports %1 and %2 as studio.a. Connected: nobody yet").arg(free).arg(free + 1));
    QCOMPARE(state->styleSheet(), QStringLiteral("color: #28c864;"));
    QCOMPARE(log->item(0, 2)->text(), QStringLiteral("start"));
    // A peer is listed with its ncsID; a refused message is red.
    testsupport::MosPeer peer;
    QVERIFY(peer.connectTo(free));
    peer.send(testsupport::MosPeer::message(QStringLiteral("NCS1"), QStringLiteral("<mosReqAll/>")));
    // A request that isn't supported is still answered, unlike one from a system that is not on
    // the list.
    QCOMPARE(peer.replies(1).size(), 1);
    s.window->refreshAll(); // the ncsID is learned after the message's entry
    QVERIFY2(state->text().endsWith(QStringLiteral("Connected: 127.0.0.1 (NCS1)")), qPrintable(state->text()));
    QCOMPARE(log->item(0, 3)->text(), QStringLiteral("Not supported"));
    QCOMPARE(log->item(0, 3)->foreground().color(), QColor(255, 90, 100));
    // Off: nothing listens.
    on->setChecked(false);
    QVERIFY(!s.mos.isListening());
    QCOMPARE(state->text(), QStringLiteral("Off."));
    // The peer learns that the connection was closed through its own event loop, so this is tried
    // until it does.
    QTRY_COMPARE(peer.socket().state(), QAbstractSocket::UnconnectedState);
    // A port another program holds: one warning, red, still on.
    QTcpServer other;
    // Takes only the second port of the pair. One port that cannot be opened must be enough for
    // the link to report failure.
    QVERIFY(other.listen(QHostAddress::Any, quint16(free + 1)));
    int boxes = 0;
    // Switching on waits in the warning box, so the one who closes it has to be queued beforehand.
    // Counting the boxes here shows that the box was met once.
    QTimer::singleShot(0, [&boxes] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                ++boxes;
                QCOMPARE(box->windowTitle(), QStringLiteral("MOS link"));
                QVERIFY(box->text().startsWith(QStringLiteral("The ports could not be opened: ")));
                box->button(QMessageBox::Ok)->click();
            }
    });
    on->setChecked(true);
    QCOMPARE(boxes, 1);
    QVERIFY(on->isChecked());
    // The wish to have the link on is kept even though it failed; the state line in red tells the
    // operator that nothing is listening.
    QVERIFY(s.news.mosOn());
    QCOMPARE(state->text(), QStringLiteral("Not listening: the ports could not be opened."));
    QCOMPARE(state->styleSheet(), QStringLiteral("color: #ff5a64;"));
}

void TestNewsroomWindow::newsroomGoneBeforeItsServer()
{
    // As in the studio: the newsroom, its MOS server and this window are children of one
    // window and go in that order, and the server's stopping still reports here.
    auto clock =
        std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::systemTimeZone()));
    QWidget studio;
    auto *news = new Newsroom(nullptr, clock, &studio);
    auto *mos = new MosServer(news, &studio);
    // Built without a prompter, so the window must manage with none as well.
    auto *window = new NewsroomWindow(news, mos, nullptr, &studio);
    const int free = testsupport::freeMosPortPair();
    // Switches the setting on without using the window; the server is then started directly, on a
    // port known to be free.
    news->setMosOn(true);
    QString why;
    QVERIFY2(mos->start(QStringLiteral("studio.a"), free, &why), qPrintable(why));
    window->refreshAll();
    auto *state = window->findChild<QLabel *>(QStringLiteral("mosState"));
    QVERIFY(state->text().startsWith(QStringLiteral("Listening")));

    delete news;
    // The window must notice that the newsroom has gone and report null instead of holding on to
    // the old address.
    QVERIFY(!window->newsroom());
    QVERIFY(window->mosServer() == mos);
    // Stopping reports to a window whose newsroom no longer exists, so the handler has to check
    // for it before using it.
    delete mos; // stops, and tells the window
    QVERIFY(!window->mosServer());
}

void TestNewsroomWindow::headlinesPage()
{
    Studio s;
    QStringList strap, ticker;
    s.window->strapHeadlines = [&strap](const QStringList &h) { strap = h; };
    s.window->tickerText = [&ticker](const QString &t) { ticker << t; };
    s.window->showPage(NewsroomWindow::HeadlinesPage);
    auto *text = s.window->findChild<QLineEdit *>(QStringLiteral("newHeadline"));
    auto *section = s.window->findChild<QLineEdit *>(QStringLiteral("headlineSection"));
    auto *add = s.window->findChild<QPushButton *>(QStringLiteral("addHeadline"));
    section->setText(QStringLiteral(" Politics "));
    for (const char *h : {"h1", "h2", "h3", "h4", "h5"}) {
        text->setText(QLatin1String(h));
        add->click();
    }
    // After an add the headline field is emptied for the next one while the section stays as
    // typed, since several headlines often share it.
    QVERIFY(text->text().isEmpty());
    QCOMPARE(section->text(), QStringLiteral(" Politics "));
    s.window->refreshAll();
    QTableWidget *t = s.window->headlineTable();
    QCOMPARE(t->rowCount(), 5);
    // The blanks around the section stay in the field but are not stored.
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Politics"));
    // Again with doubled spaces: no new row.
    text->setText(QStringLiteral("  h3 "));
    add->click();
    s.window->refreshAll();
    QCOMPARE(t->rowCount(), 5);
    // Rows 5, 1 and 3 chosen in that order go in the table's order.
    t->clearSelection();
    // Each row is added to the selection rather than replacing it, in an order that deliberately
    // differs from the table's.
    for (int row : {4, 0, 2})
        t->selectionModel()->select(t->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList rows = {t->item(0, 2)->text(), t->item(2, 2)->text(), t->item(4, 2)->text()};
    s.window->findChild<QPushButton *>(QStringLiteral("headlinesToStrap"))->click();
    QCOMPARE(strap, rows);
    s.window->findChild<QPushButton *>(QStringLiteral("headlinesToTicker"))->click();
    QCOMPARE(ticker, QStringList{rows.join(QStringLiteral("  •  "))});
    // Each sending counts once, so the three chosen headlines have 2 after the strap and the
    // ticker, and the other two remain at 0.
    for (const News::Headline &h : s.news.headlines())
        QCOMPARE(h.used, rows.contains(h.text) ? 2 : 0);
    // Searching a section in other letters finds all; a blank search shows all.
    auto *search = s.window->findChild<QLineEdit *>(QStringLiteral("headlineSearch"));
    search->setText(QStringLiteral("POLI"));
    QCOMPARE(t->rowCount(), 5);
    search->setText(QStringLiteral("h4"));
    QCOMPARE(t->rowCount(), 1);
    search->setText(QStringLiteral("   "));
    QCOMPARE(t->rowCount(), 5);
    // Nothing chosen: nothing sent.
    t->clearSelection();
    strap.clear();
    s.window->findChild<QPushButton *>(QStringLiteral("headlinesToStrap"))->click();
    QVERIFY(strap.isEmpty());
    // Several deleted at once.
    for (int row : {1, 3})
        t->selectionModel()->select(t->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Five headlines less rows 1 and 3 leave three. The rows shift as headlines go, so the chosen
    // ones must be settled before the first is removed.
    s.window->findChild<QPushButton *>(QStringLiteral("deleteHeadlines"))->click();
    QCOMPARE(s.news.headlines().size(), 3);
}

void TestNewsroomWindow::graphicsPage()
{
    Studio s;
    QStringList readied;
    s.window->strapHeadlines = [&readied](const QStringList &h) { readied << "strap " + h.join('|'); };
    s.window->nameTitle = [&readied](const QString &n, const QString &t) { readied << "title " + n + "|" + t; };
    const QString id = s.show()->id;
    s.story(id, "a", 60, "approved");
    s.window->refreshAll();
    s.window->openStoryAt(0);
    s.window->showPage(NewsroomWindow::GraphicsPage);
    auto *kind = s.window->findChild<QComboBox *>(QStringLiteral("graphicKind"));
    auto *line1 = s.window->findChild<QLineEdit *>(QStringLiteral("graphicLine1"));
    auto *line2 = s.window->findChild<QLineEdit *>(QStringLiteral("graphicLine2"));
    auto *add = s.window->findChild<QPushButton *>(QStringLiteral("addGraphic"));
    line1->setText(QStringLiteral("   "));
    line2->setText(QStringLiteral("Reporter"));
    // The first line is what makes a graphic; the second alone is not enough.
    add->click();
    QVERIFY(s.news.graphics().isEmpty());
    line1->setText(QStringLiteral(" Cleo Park "));
    line2->clear();
    add->click();
    kind->setCurrentIndex(1);
    line1->setText(QStringLiteral("Roads open"));
    add->click();
    // The chosen kind stays after an add, so several headlines can be entered in a row.
    QCOMPARE(kind->currentIndex(), 1);
    QCOMPARE(s.news.graphics().size(), 2);
    QCOMPARE(s.news.graphics().first().name, QStringLiteral("Cleo Park"));
    s.window->refreshAll();
    QTableWidget *t = s.window->graphicsTable();
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("Name title"));
    QCOMPARE(t->item(1, 0)->text(), QStringLiteral("Strap headline"));
    t->setCurrentCell(1, 0);
    // A strap headline sets the story's headline and leaves the name alone. It changes no words to
    // be read, so the approval holds.
    s.window->graphicIntoOpenStory();
    const News::Story *story = s.news.findStory(s.window->openStoryId());
    QCOMPARE(story->headline, QStringLiteral("Roads open"));
    QCOMPARE(story->lowerName, QStringLiteral("Ann"));
    QCOMPARE(story->status, QStringLiteral("approved"));
    t->setCurrentCell(0, 0);
    s.window->graphicIntoOpenStory();
    QCOMPARE(story->lowerName, QStringLiteral("Cleo Park"));
    // A name title sets both name fields, so an empty second line clears the story's title instead
    // of leaving the old one beside the new name.
    QCOMPARE(story->lowerTitle, QString());
    QCOMPARE(story->headline, QStringLiteral("Roads open"));
    s.window->graphicReadyNow();
    t->setCurrentCell(1, 0);
    s.window->graphicReadyNow();
    // The kind decides the way: a name title goes to nameTitle with its empty second line, a strap
    // headline goes to the strap.
    QCOMPARE(readied, (QStringList{"title Cleo Park|", "strap Roads open"}));
    s.window->deleteGraphic();
    QCOMPARE(s.news.graphics().size(), 1);
}

void TestNewsroomWindow::assignmentsPage()
{
    Studio s;
    s.news.staff() << News::Person{"p1", "Ann Lee", "reporter", {}, {}, {}}
                   << News::Person{"p2", "Bo", "editor", {}, {}, {}};
    const QString first = s.show("First")->id;
    const QString second = s.show("Second")->id;
    // One person in three spellings. Upper and lower case make no difference, so this story and
    // the one in the second show are Ann Lee's; the doubled space in the story between them is not
    // smoothed over, so that one is not.
    s.story(first, "a", 60)->editor = QStringLiteral("ANN LEE");
    s.story(first, "b", 60)->reporter = QStringLiteral("Ann  Lee");
    const QString c = s.story(second, "c", 60)->id;
    s.news.findStory(c)->reporter = QStringLiteral("ann lee");
    s.window->showPage(NewsroomWindow::AssignmentsPage);
    QTableWidget *t = s.window->assignmentsTable();
    QCOMPARE(t->rowCount(), 3);
    auto *filter = s.window->findChild<QComboBox *>(QStringLiteral("assignmentFilter"));
    // Two people on the staff and one entry for everyone.
    QCOMPARE(filter->count(), 3);
    filter->setCurrentIndex(1);
    QCOMPARE(t->rowCount(), 2); // not the doubled inner space
    QCOMPARE(t->item(1, 0)->text(), QStringLiteral("Second"));
    s.window->refreshAll();
    // A refresh fills the filter again, and the choice has to survive that as long as the person
    // is still there.
    QCOMPARE(filter->currentText(), QStringLiteral("Ann Lee"));
    // The person gone: back to everyone.
    s.news.staff().removeFirst();
    s.window->refreshAll();
    QCOMPARE(filter->currentIndex(), 0);
    QCOMPARE(t->rowCount(), 3);
    // A double click opens the story in its rundown.
    s.window->openAssignment(2);
    QCOMPARE(s.window->currentPage(), 0);
    QCOMPARE(s.window->currentShowId(), second);
    QCOMPARE(s.window->openStoryId(), c);
    QCOMPARE(s.window->findChild<QLineEdit *>(QStringLiteral("storySlug"))->text(), QStringLiteral("c"));
}

void TestNewsroomWindow::staffPage()
{
    Studio s;
    const QString id = s.show()->id;
    s.news.staff() << News::Person{"p1", "Ann Lee", "reporter", "1", "Oslo", "n"}
                   << News::Person{"p2", "Odd", "intern", {}, {}, {}};
    News::Story *both = s.story(id, "a", 60);
    // The same person is both reporter and editor of one story, in two spellings. The count is of
    // stories, not of roles, so it is 1.
    both->reporter = QStringLiteral("Ann Lee");
    both->editor = QStringLiteral("ann lee");
    s.window->showPage(NewsroomWindow::StaffPage);
    QTableWidget *t = s.window->staffTable();
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->item(0, 5)->text(), QStringLiteral("1")); // counted once
    QCOMPARE(t->item(1, 1)->text(), QStringLiteral("intern"));
    auto *info = s.window->findChild<QLabel *>(QStringLiteral("staffInfo"));
    // Until an address is known the text says where to find it and names only the path.
    QVERIFY(info->text().contains(QStringLiteral("Control window"))
            && info->text().contains(QStringLiteral("/newsroom")));
    s.window->journalistsAddress = [] { return QStringLiteral("http://10.0.0.2:8080/newsroom"); };
    s.window->refreshAll();
    QVERIFY(info->text().contains(QStringLiteral("at http://10.0.0.2:8080/newsroom with the PIN")));
    // The same person typed in small letters with spaces: changed, the stored name kept.
    auto *name = s.window->findChild<QLineEdit *>(QStringLiteral("personName"));
    auto *role = s.window->findChild<QComboBox *>(QStringLiteral("personRole"));
    auto *bureau = s.window->findChild<QLineEdit *>(QStringLiteral("personBureau"));
    // Here the doubled spaces are smoothed over and case is ignored, so this finds Ann Lee and
    // changes her entry instead of adding a third person.
    name->setText(QStringLiteral("  ann   lee "));
    role->setCurrentIndex(role->findData(QStringLiteral("editor")));
    bureau->setText(QStringLiteral(" Bergen "));
    s.window->findChild<QPushButton *>(QStringLiteral("addPerson"))->click();
    QCOMPARE(s.news.staff().size(), 2);
    QCOMPARE(s.news.staff().first().name, QStringLiteral("Ann Lee"));
    QCOMPARE(s.news.staff().first().role, QStringLiteral("editor"));
    QCOMPARE(s.news.staff().first().bureau, QStringLiteral("Bergen"));
    QCOMPARE(s.news.staff().first().phone, QString()); // an empty field empties it
    QVERIFY(name->text().isEmpty());
    name->setText(QStringLiteral("Cy"));
    s.window->findChild<QPushButton *>(QStringLiteral("addPerson"))->click();
    // The role chosen for the last person stays in the box and is used for the next one.
    QCOMPARE(s.news.staff().last().role, QStringLiteral("editor"));
    // A click copies a person into the entry row; an unknown role picks the first.
    s.window->refreshAll();
    // Sent by hand in place of a mouse click. The role "intern" is not in the list, so the box
    // goes to its first entry.
    emit t->cellClicked(1, 0);
    QCOMPARE(name->text(), QStringLiteral("Odd"));
    QCOMPARE(role->currentIndex(), 0);
    // Remove without a row does nothing; with one, the stories keep the name.
    t->setCurrentCell(-1, -1);
    s.window->findChild<QPushButton *>(QStringLiteral("removePerson"))->click();
    // Ann, Odd and Cy are all still there.
    QCOMPARE(s.news.staff().size(), 3);
    t->setCurrentCell(0, 0);
    s.window->findChild<QPushButton *>(QStringLiteral("removePerson"))->click();
    QCOMPARE(s.news.staff().size(), 2);
    QCOMPARE(s.news.findRundown(id)->stories.first().reporter, QStringLiteral("Ann Lee"));
    // The reading speed is stored at once.
    auto *wpm = s.window->findChild<QSpinBox *>(QStringLiteral("wpm"));
    wpm->setValue(180);
    QCOMPARE(s.news.wpm(), 180);
    auto *me = s.window->findChild<QLineEdit *>(QStringLiteral("me"));
    me->setText(QStringLiteral("  Desk 2 "));
    // Setting the text from code doesn't tell the window that editing is finished, so the signal
    // is sent by hand; the name is stored then, trimmed.
    emit me->editingFinished();
    QCOMPARE(s.news.me(), QStringLiteral("Desk 2"));
    QCOMPARE(s.news.myName(), QStringLiteral("Desk 2"));
}

void TestNewsroomWindow::aTitleBeingTypedOutlastsARefresh()
{
    Studio s;
    const QString present = QStringLiteral(JORV_SOURCE_DIR "/CMakeLists.txt");
    s.news.clips() << News::Clip{"c1", present, "Storm", "", "", 1, 61500};
    s.window->show();
    s.window->showPage(NewsroomWindow::ArchivePage);
    QTableWidget *t = s.window->archiveTable();
    QCOMPARE(t->rowCount(), 1);
    t->setCurrentCell(0, 1);
    t->editItem(t->item(0, 1));
    // The field belongs to the table and is destroyed when editing ends, so it is held by a
    // pointer that turns null by itself.
    QPointer<QLineEdit> field = t->viewport()->findChild<QLineEdit *>();
    QVERIFY(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Storm coast"));
    // A video of a finished show comes in while the title is typed: the table waits.
    s.news.clips() << News::Clip{"c2", present, "Flood", "", "", 2, 3000};
    // Rebuilding the rows now would destroy the field and the half-typed title with it. The
    // refresh must leave the table alone and make up for it later.
    s.window->refreshAll();
    QVERIFY(field && field->isVisible());
    QCOMPARE(field->text(), QStringLiteral("Storm coast"));
    QCOMPARE(t->rowCount(), 1);
    // Return stores the title, and the table then shows both videos.
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(t->rowCount(), 2);
    QCOMPARE(s.news.clips().first().title, QStringLiteral("Storm coast"));
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Storm coast"));
    QCOMPARE(t->item(1, 1)->text(), QStringLiteral("Flood"));
}

void TestNewsroomWindow::archivePage()
{
    Studio s;
    const QString present = QStringLiteral(JORV_SOURCE_DIR "/CMakeLists.txt");
    s.news.clips() << News::Clip{"c1", present, "Storm", "weather Coast", "storm-02", 1, 61500}
                   << News::Clip{"c2", "/gone/Folder/flood.mp4", "Flood", "", "", 2, 3723000}
                   << News::Clip{"c3", present, "Zero", "", "", 3, 0};
    const QString id = s.show()->id;
    s.story(id, "a", 60, "approved");
    s.window->refreshAll();
    s.window->openStoryAt(0);
    s.window->showPage(NewsroomWindow::ArchivePage);
    QTableWidget *t = s.window->archiveTable();
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(s.column(0).size(), 1); // the rundown table is the open show's
    QStringList lengths;
    for (int r = 0; r < 3; ++r)
        lengths << t->item(r, 4)->text();
    // 61500 ms is cut to 1:01, 3723000 ms is 1 h 2 min 3 s, and a length of 0 means unknown and is
    // left blank.
    QCOMPARE(lengths, (QStringList{"1:01", "1:02:03", ""}));
    QCOMPARE(t->item(1, 5)->text(), QStringLiteral("flood.mp4"));
    // A file that is no longer where it was is named in red, with its full path in the tip. The
    // entry stays in the archive.
    QCOMPARE(t->item(1, 5)->foreground().color(), QColor(255, 90, 100));
    QCOMPARE(t->item(1, 5)->toolTip(), QStringLiteral("/gone/Folder/flood.mp4"));
    QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable));
    // The title is the column that can be typed in.
    QVERIFY(t->item(0, 1)->flags() & Qt::ItemIsEditable);
    auto *search = s.window->findChild<QLineEdit *>(QStringLiteral("archiveSearch"));
    // The search ignores case and also looks beyond the title; "folder" is found in the path of
    // the second video.
    for (const char *word : {"COAST", "STORM-02", "folder"}) {
        search->setText(QLatin1String(word));
        QCOMPARE(t->rowCount(), 1);
    }
    search->clear();
    // A title typed in the table is stored at once; the table stays as it is.
    QTest::qWait(200); // the refresh the story asked for
    t->setCurrentCell(0, 1);
    const int full = s.window->fullRefreshes();
    // Changing the item's text has the same effect as finishing the typing in the cell.
    t->item(0, 1)->setText(QStringLiteral("Storm coast"));
    QCOMPARE(s.news.clips().first().title, QStringLiteral("Storm coast"));
    QTest::qWait(200);
    // The edit came from the table itself, so it must not bring about a full refresh that would
    // rebuild the table under the operator's hands.
    QCOMPARE(s.window->fullRefreshes(), full);
    QCOMPARE(t->currentRow(), 0);
    // A moved file still goes to Playout; into the open story makes its video ready.
    t->setCurrentCell(1, 0);
    s.window->clipToPlayout();
    QCOMPARE(s.calls.last(), QStringLiteral("playout /gone/Folder/flood.mp4"));
    s.window->clipIntoOpenStory();
    const News::Story *story = s.news.findStory(s.window->openStoryId());
    QCOMPARE(story->video, QStringLiteral("/gone/Folder/flood.mp4"));
    QCOMPARE(story->videoMs, qint64(3723000));
    // Putting a video in the story brings its path and length, sets the video status to ready and
    // records who did it. The script is untouched, so the story stays approved.
    QCOMPARE(story->videoStatus, QStringLiteral("ready"));
    QCOMPARE(story->modifiedBy, QStringLiteral("Studio"));
    QCOMPARE(story->status, QStringLiteral("approved"));
    s.window->removeClip();
    QCOMPARE(s.news.clips().size(), 2);
    QVERIFY(QFile::exists(present));
}

void TestNewsroomWindow::planShowDialog_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("shownMinutes");
    QTest::addColumn<int>("stored");
    // The length is stored in seconds but shown in whole minutes. 100 s shows as 1, and pressing
    // OK without a change stores 60.
    QTest::newRow("45 min") << 2700 << 45 << 2700;
    QTest::newRow("100 s shows 1 min") << 100 << 1 << 60;
}

void TestNewsroomWindow::planShowDialog()
{
    QFETCH(int, minutes);
    QFETCH(int, shownMinutes);
    QFETCH(int, stored);
    Studio s;
    // With no show there is nothing to set, and a new show has no "Begin with".
    s.window->planShow(false);
    bool hadBeginWith = true;
    // The first dialog is accepted with nothing but a name, to see which day, start and length it
    // proposes by itself.
    answerPlanDialog(
        [&hadBeginWith](QDialog *d) {
            hadBeginWith = d->findChild<QComboBox *>(QStringLiteral("beginWith")) != nullptr;
            d->findChild<QLineEdit *>(QStringLiteral("showName"))->setText(QStringLiteral("Daily"));
        },
        true);
    s.window->planShow(true);
    QVERIFY(!hadBeginWith);
    QCOMPARE(s.news.rundowns().size(), 1);
    News::Rundown *daily = &s.news.rundowns().first();
    QCOMPARE(daily->length, 1800);
    QCOMPARE(daily->start, QTime(19, 0));
    daily->length = minutes;
    // The stories are loaded with what a copy must not take over: an approval, an id of the
    // newsroom system and a live update. Twelve of them also make it visible if the order gets
    // mixed up.
    for (int i = 0; i < 12; ++i) {
        News::Story *st = s.story(daily->id, QStringLiteral("s%1").arg(i), 60, "approved");
        st->mosStory = QStringLiteral("m%1").arg(i);
        s.news.addUpdate(st, QStringLiteral("line"), QStringLiteral("Bo"));
    }
    s.window->refreshAll();
    int shown = 0;
    answerPlanDialog([&shown](QDialog *d) { shown = d->findChild<QSpinBox *>(QStringLiteral("showLength"))->value(); },
                     true);
    s.window->planShow(false);
    QCOMPARE(shown, shownMinutes);
    QCOMPARE(s.news.rundowns().first().length, stored);
    // A name of only spaces makes nothing.
    answerPlanDialog([](QDialog *d) { d->findChild<QLineEdit *>(QStringLiteral("showName"))->setText("   "); }, true);
    s.window->planShow(true);
    QCOMPARE(s.news.rundowns().size(), 1);
    // Beginning with the daily show's stories.
    answerPlanDialog(
        [](QDialog *d) {
            auto *begin = d->findChild<QComboBox *>(QStringLiteral("beginWith"));
            // Entry 0 begins with nothing; entry 1 is the daily show.
            begin->setCurrentIndex(1);
            d->findChild<QLineEdit *>(QStringLiteral("showName"))->setText(QStringLiteral("  Tomorrow "));
        },
        true);
    s.window->planShow(true);
    QCOMPARE(s.news.rundowns().size(), 2);
    const News::Rundown &made = s.news.rundowns().last();
    QCOMPARE(made.name, QStringLiteral("Tomorrow"));
    QCOMPARE(s.window->currentShowId(), made.id);
    QCOMPARE(made.stories.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const News::Story &c = made.stories[i];
        QCOMPARE(c.slug, QStringLiteral("s%1").arg(i));
        QCOMPARE(c.status, QStringLiteral("draft"));
        // A copy with the id of its original would make it unclear which story an id means, and
        // takeStory() goes by the id alone.
        QVERIFY(c.id != s.news.rundowns().first().stories[i].id);
        QVERIFY(c.versions.isEmpty() && c.updates.isEmpty() && c.mosStory.isEmpty() && c.approvedBy.isEmpty());
    }
    // Cancel changes nothing.
    answerPlanDialog([](QDialog *) {}, false);
    s.window->planShow(true);
    QCOMPARE(s.news.rundowns().size(), 2);
}

void TestNewsroomWindow::earlierShowsPage()
{
    Studio s;
    const QString news = s.news.addRundown(QStringLiteral("News"), QDate(2025, 3, 3), QTime(19, 30), 1800)->id;
    s.story(news, "old one", 60)->script = QStringLiteral("Old words");
    s.story(news, "old two", 60);
    const QString late = s.news.addRundown(QStringLiteral("Late"), QDate(2025, 3, 4), QTime(22, 0), 600)->id;
    s.story(late, "late one", 60);
    s.news.archiveRundown(late);
    s.news.archiveRundown(news);
    s.window->showPage(NewsroomWindow::EarlierPage);
    QListWidget *list = s.window->earlierShowsList();
    QCOMPARE(list->count(), 2);
    // The News show was archived last and comes first, although its day is the earlier one.
    QCOMPARE(list->item(0)->text(), QStringLiteral("03.03.2025  19:30  ·  News"));
    list->setCurrentRow(0);
    QTableWidget *t = s.window->earlierStoriesTable();
    QCOMPARE(t->rowCount(), 2);
    t->setCurrentCell(0, 0);
    QCOMPARE(s.window->findChild<QPlainTextEdit *>(QStringLiteral("earlierScript"))->toPlainText(),
             QStringLiteral("Old words"));
    // No show open: the copy goes nowhere.
    s.window->copyStoryIntoOpenShow();
    // With this show open the same copy has somewhere to go. The choices in both lists are then
    // made again before copying.
    const QString open = s.show("Tonight")->id;
    s.window->showPage(NewsroomWindow::EarlierPage);
    list->setCurrentRow(0);
    t->setCurrentCell(0, 0);
    s.news.setMe(QStringLiteral("Desk 3"));
    s.window->copyStoryIntoOpenShow();
    const News::Story &copy = s.news.findRundown(open)->stories.last();
    QCOMPARE(copy.slug, QStringLiteral("old one"));
    QCOMPARE(copy.status, QStringLiteral("draft"));
    // The copy is marked with the name of the one who made it.
    QCOMPARE(copy.modifiedBy, QStringLiteral("Desk 3"));
    // Open again: the show after it takes its row.
    s.window->reopenEarlierShow();
    s.window->refreshAll();
    QCOMPARE(list->count(), 1);
    // Once the first show is reopened the other one moves into row 0 and is chosen, and the table
    // of stories shows its story without another click.
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(t->rowCount(), 1);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("late one"));
    answerNextBox(QMessageBox::No);
    s.window->deleteEarlierShow();
    QCOMPARE(s.news.earlierShows().size(), 1);
    answerNextBox(QMessageBox::Yes);
    s.window->deleteEarlierShow();
    QVERIFY(s.news.earlierShows().isEmpty());
}

void TestNewsroomWindow::storyEditorExtras()
{
    Studio s;
    QStringList sent;
    s.window->sceneNames = [] { return QStringList{"Desk", "Wall"}; };
    s.window->tickerText = [&sent](const QString &t) { sent << "ticker " + t; };
    s.window->nameTitle = [&sent](const QString &n, const QString &t) { sent << "title " + n + "|" + t; };
    s.news.staff() << News::Person{"p1", "Ann Lee", "reporter", {}, {}, {}};
    const QString id = s.show()->id;
    News::Story *story = s.story(id, "a", 60);
    story->scene = QStringLiteral("Gone");
    const QString storyId = story->id;
    for (const char *words : {"one", "two"}) {
        // Looked up again in each round instead of reusing the pointer from before the edit.
        story = s.news.findStory(storyId);
        story->script = QLatin1String(words);
        // Time passes before each edit is reported, and each one is expected as a version of its
        // own: with the story's first version that makes three.
        s.clock->advance(200000);
        s.news.storyEdited(story, QStringLiteral("Bo"), true);
    }
    s.window->refreshAll();
    s.window->openStoryAt(0);
    // A scene no longer among the studio's is still shown, last.
    auto *scene = s.window->findChild<QComboBox *>(QStringLiteral("storyScene"));
    // Two scenes of the studio, the one no longer there, and one entry besides them. Without the
    // extra entry the box could not show the stored scene.
    QCOMPARE(scene->count(), 4);
    QCOMPARE(scene->currentText(), QStringLiteral("Gone"));
    // Three versions, newest first; the second row brings back the middle one.
    auto *versions = s.window->findChild<QListWidget *>(QStringLiteral("storyVersions"));
    QCOMPARE(versions->count(), 3);
    QVERIFY(versions->item(0)->text().endsWith(QStringLiteral("1 words")));
    versions->setCurrentRow(1);
    QVERIFY(s.window->findChild<QPlainTextEdit *>(QStringLiteral("storyVersionText"))->toPlainText().endsWith("one"));
    // Brings back "one", although the last edit was "two".
    s.window->findChild<QPushButton *>(QStringLiteral("bringBackVersion"))->click();
    QCOMPARE(s.news.findStory(storyId)->script, QStringLiteral("one"));
    // A journalist not on the staff stays as typed and is saved trimmed.
    auto *reporter = s.window->findChild<QComboBox *>(QStringLiteral("storyReporter"));
    QCOMPARE(reporter->count(), 2);
    reporter->setCurrentText(QStringLiteral("  Guest Writer "));
    QCOMPARE(s.news.findStory(storyId)->reporter, QStringLiteral("Guest Writer"));
    // Latest to the ticker without lines does nothing; with one it sends it.
    s.window->findChild<QPushButton *>(QStringLiteral("latestToTicker"))->click();
    // The story has no live update yet, so nothing reaches the ticker, not even an empty text.
    QVERIFY(sent.isEmpty());
    auto *line = s.window->findChild<QLineEdit *>(QStringLiteral("storyUpdateLine"));
    line->setText(QStringLiteral("  Roads   shut "));
    // Stands for the Return key, which setText() doesn't send. The line is stored with the blanks
    // around it gone and those within it reduced to one.
    emit line->returnPressed();
    QVERIFY(line->text().isEmpty());
    QCOMPARE(s.news.findStory(storyId)->updates.last().text, QStringLiteral("Roads shut"));
    auto *tabs = s.window->findChild<QTabWidget *>(QStringLiteral("storyEditor"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Live updates (1)"));
    s.window->findChild<QPushButton *>(QStringLiteral("latestToTicker"))->click();
    QCOMPARE(sent, QStringList{"ticker Roads shut"});
    // A kept name title fills the name fields; the button readies it.
    s.news.graphics() << News::Graphic{"g1", "Cleo", "lower", "Cleo Park", "Mayor"};
    s.window->refreshAll();
    auto *graphic = s.window->findChild<QComboBox *>(QStringLiteral("storyGraphic"));
    QCOMPARE(graphic->itemText(1), QStringLiteral("◧ Cleo Park — Mayor"));
    // The choice has to be sent by hand, as a change made from code doesn't count as one by the
    // user. The box serves as a menu: it fills the name fields and goes back to entry 0.
    emit graphic->activated(1);
    QCOMPARE(graphic->currentIndex(), 0);
    QCOMPARE(s.news.findStory(storyId)->lowerName, QStringLiteral("Cleo Park"));
    QCOMPARE(s.news.findStory(storyId)->lowerTitle, QStringLiteral("Mayor"));
    s.window->findChild<QPushButton *>(QStringLiteral("nameTitleReady"))->click();
    QCOMPARE(sent.last(), QStringLiteral("title Cleo Park|Mayor"));
    // Removing the video keeps the video status.
    story = s.news.findStory(storyId);
    story->video = QStringLiteral("/v.mp4");
    story->videoMs = 5000;
    story->videoStatus = QStringLiteral("editing");
    s.window->refreshAll();
    QCOMPARE(s.window->findChild<QLabel *>(QStringLiteral("storyVideoLength"))->text(), QStringLiteral("0:05"));
    s.window->findChild<QPushButton *>(QStringLiteral("removeVideo"))->click();
    QVERIFY(s.news.findStory(storyId)->video.isEmpty());
    // Taking the video out empties the path and the length but leaves the word "editing": work on
    // a video may go on without a file.
    QCOMPARE(s.news.findStory(storyId)->videoStatus, QStringLiteral("editing"));
    QCOMPARE(s.window->findChild<QLabel *>(QStringLiteral("storyVideoLength"))->text(), QStringLiteral("—"));
}

void TestNewsroomWindow::breakingDialog_data()
{
    QTest::addColumn<QString>("headline");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("ticker");
    QTest::addColumn<int>("stories");
    // The blanks around the headline are trimmed away before it is used.
    QTest::newRow("on air, also into the ticker") << " Dam breaks " << true << true << 1;
    // Pressing OK on blanks makes no story, just as cancelling does.
    QTest::newRow("a blank headline") << "   " << true << false << 0;
    QTest::newRow("cancelled") << "Dam breaks" << false << false << 0;
}

void TestNewsroomWindow::breakingDialog()
{
    QFETCH(QString, headline);
    QFETCH(bool, accept);
    QFETCH(bool, ticker);
    QFETCH(int, stories);
    Studio s;
    const QString id = s.show()->id;
    QString title, okText;
    // Queued before the click that opens the dialog. The locals may be taken by reference because
    // the click returns after the dialog has closed, while they still exist.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w);
                d && d->isVisible() && d->objectName() == QLatin1String("breakingNewsDialog")) {
                title = d->windowTitle();
                okText = d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->text();
                d->findChild<QLineEdit *>(QStringLiteral("breakingHeadline"))->setText(headline);
                QList<QCheckBox *> boxes = d->findChildren<QCheckBox *>();
                // At first the strap is chosen and the ticker is not. This fixes the order of the
                // two boxes as well.
                QVERIFY(boxes.size() == 2 && boxes[0]->isChecked() && !boxes[1]->isChecked());
                boxes[1]->setChecked(ticker);
                accept ? d->accept() : d->reject();
            }
    });
    s.window->findChild<QPushButton *>(QStringLiteral("breakingButton"))->click();
    QCOMPARE(title, QStringLiteral("Breaking news"));
    QCOMPARE(okText, QStringLiteral("On air"));
    QCOMPARE(s.news.findRundown(id)->stories.size(), stories);
    if (stories) {
        QCOMPARE(s.news.findRundown(id)->stories.first().headline, QStringLiteral("Dam breaks"));
        // Both flags are on: the strap as the dialog proposes it, the ticker as set by this row.
        QCOMPARE(s.calls.first(), QStringLiteral("breaking Dam breaks 1 1"));
    }
}

void TestNewsroomWindow::fitsASmallScreen_data()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

void TestNewsroomWindow::fitsASmallScreen()
{
    QFETCH(QString, language);
    // The variant is chosen before the look is applied to the application, so that the sizes
    // measured below are those of the studio.
    setLookVariant(LookVariant::Studio);
    applyLook(qobject_cast<QApplication *>(qApp), false, false);
    Translator translator;
    LanguageInstaller(studioLanguagePolicy()).install(qApp, language, &translator);
    {
        // The studio lives in an inner block, so the window is gone before its translator is taken
        // away.
        Studio s;
        s.show(QStringLiteral("Evening news with a long name"));
        NewsroomWindow &w = *s.window;
        // A 1280 x 800 screen less the window's frame and a panel.
        const QSize room(1264, 760);
        // Checked ahead of the resize, because a window cannot be made narrower than its contents
        // ask for; this way the message gives the width that was needed.
        QVERIFY2(w.minimumSizeHint().width() <= room.width(), qPrintable(QString::number(w.minimumSizeHint().width())));
        w.resize(room);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.width(), room.width());
        QStringList faults;
        // The faults of the pages are gathered first and judged once at the end, so one run lists
        // all of them instead of stopping at the first.
        testsupport::forEachPage(&w, [&faults, &w](QWidget *part) {
            for (const testsupport::CutText &t : testsupport::cutTexts(part))
                faults << QStringLiteral("cut: %1 (%2 > %3) [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
            // No key, box or list drawn over another.
            QList<QWidget *> keys;
            // Keeps the visible controls of this window only. Hidden ones may share a place
            // without harm, and a popup is a window of its own with its own coordinates.
            for (QWidget *c : testsupport::partWidgets(part))
                if (c->isVisible() && c->window() == &w
                    && (qobject_cast<QPushButton *>(c) || qobject_cast<QCheckBox *>(c) || qobject_cast<QComboBox *>(c)
                        || qobject_cast<QAbstractSpinBox *>(c)))
                    keys << c;
            for (int i = 0; i < keys.size(); ++i)
                for (int j = i + 1; j < keys.size(); ++j) {
                    // The controls may have different parents, so their places are turned into
                    // coordinates of the window before they are compared.
                    const QRect a(keys[i]->mapTo(&w, QPoint(0, 0)), keys[i]->size());
                    const QRect b(keys[j]->mapTo(&w, QPoint(0, 0)), keys[j]->size());
                    // A control that sits inside another overlaps it by nature and is no fault.
                    if (a.intersects(b) && !keys[i]->isAncestorOf(keys[j]) && !keys[j]->isAncestorOf(keys[i]))
                        faults << QStringLiteral("over: %1 / %2")
                                      .arg(testsupport::widgetPath(keys[i]), testsupport::widgetPath(keys[j]));
                }
        });
        // A control seen on more than one page would otherwise be listed again for each.
        faults.removeDuplicates();
        for (const QString &f : std::as_const(faults))
            qInfo().noquote() << f;
        QCOMPARE(faults.size(), 0);
    }
    // Takes the language away again, so the next row starts from the plain texts and installs its
    // own.
    QCoreApplication::removeTranslator(&translator);
}

// The application made here has widgets, which the windows need. The generated code is included
// below because the classes with Q_OBJECT are declared in this source and not in a header.
QTEST_MAIN(TestNewsroomWindow)
#include "tst_newsroomwindow.moc"
