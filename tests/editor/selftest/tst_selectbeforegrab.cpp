// The select values of --grab on a real window: each row puts the window
// into the state its picture shows.
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/teamfolder.h"

#include "editor/export/exportpreset.h"
#include "editor/export/renderdialog.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/marketplacewindow.h"
#include "editor/library/myeffects.h"
#include "editor/selftest/grabselect.h"
#include "editor/team/team.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/library/motionkitwindow.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/programmetemplatedialog.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QTabWidget>
#include <QtTest>

#include <cmath>

using namespace editor;
using namespace testsupport;

// Each test, and each data row of libraryFolder(), starts from a fresh window that init() builds.
// It sends one or more values through select() and then reads the state back from the window's own
// panels, so a value that is parsed but not applied fails the test.
class TstSelectBeforeGrab : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void demoExportDialog();
    void libraryFolder_data();
    void libraryFolder();
    void clipTransitionDialog();
    void reviewAndRundownPages();
    void graphOnAClip();
    void vfxToolsInView();
    void masterPlugin();
    void flexBendsTheLatticeInOneStep();
    void negativeTemplateChangesNothing();
    void kitShowsItsPage();
    void marketplaceSelectsOrOpens();

private:
    // Takes the path a --grab run takes with its select value: a GrabSelect goes straight to
    // selectBeforeGrab(). The parts of value are split by colons. at is a separate field, and
    // vfxToolsInView() uses it for the playhead frame.
    void select(const QString &value, const QString &at = QString())
    {
        GrabSelect request;
        request.select = value;
        request.at = at;
        selectBeforeGrab(m_f->w(), request);
    }
    // A dock name the layout does not know counts as not shown, so a wrong name fails the check
    // instead of crashing. isVisible() also needs the parents to be shown, which is why init()
    // shows the window first.
    bool dockShown(const QString &name) const
    {
        const QDockWidget *dock = m_f->w().layoutsArea()->dock(name);
        return dock && dock->isVisible();
    }

    std::unique_ptr<WindowFixture> m_f;
    // The id of the second clip on V1, set anew by init(). It fills the %1 of the select values
    // that name a clip.
    int32_t m_clip = 0;
};

void TstSelectBeforeGrab::kitShowsItsPage()
{
    // The last number is the page, so this row asks for page 2 of the kit for m_clip.
    select(QStringLiteral("kit:%1:2").arg(m_clip));
    auto *kit = m_f->w().findChild<MotionKitWindow *>(QStringLiteral("motionKit"));
    QVERIFY(kit);
    QCOMPARE(kit->page(), 2);
}

void TstSelectBeforeGrab::marketplaceSelectsOrOpens()
{
    // The variable stays set over both select() calls, because the second one has to reach the
    // window that the first one opened.
    qputenv("JORV_MARKETPLACE_INPROCESS", "1");
    select(QStringLiteral("marketplace"));
    MarketplaceWindow *market = MarketplaceWindow::current();
    QVERIFY(market);
    // Alone: the first entry's card is current, nothing opened.
    QVERIFY(market->currentCard() >= 0);
    QCOMPARE(market->openedEntry(), -1);
    // The loop stops at the first entry that has parts or is a folder. If there is none, withParts
    // stays -1 and the QVERIFY below fails before a value with that index is built.
    qsizetype withParts = -1;
    for (qsizetype i = 0; i < market->entries().size() && withParts < 0; ++i)
        if (!market->entries().at(i).parts.isEmpty() || market->entries().at(i).isFolder())
            withParts = i;
    QVERIFY(withParts >= 0);
    // With an index: that entry opened.
    select(QStringLiteral("marketplace:%1").arg(withParts));
    qunsetenv("JORV_MARKETPLACE_INPROCESS");
    // The same pointer as before: the second value works on the open window and does not make
    // another one.
    QCOMPARE(MarketplaceWindow::current(), market);
    QCOMPARE(market->openedEntry(), int(withParts));
}

// Order matters here. The packs are written and set on the context before open(), the project is
// put in the undo area before projectChanged() announces it, and the window is shown before it
// gets its standard layout.
void TstSelectBeforeGrab::init()
{
    m_f = std::make_unique<WindowFixture>();
    // My effects holds the sealed packs of the program's own presets.
    const QString packs = m_f->dir.subdir(QStringLiteral("effects"));
    QString why;
    QVERIFY2(writePresetPacks(packs, &why), qPrintable(why));
    m_f->context->setMyEffects(MyEffects::at(packs));
    m_f->open();
    Project p;
    p.size = QSize(320, 180);
    const int32_t media = addFile(p, 500);
    put(p, media, V1, 0, 50);
    // The rows name this clip and not the first one, so a select that merely fell back to the
    // first clip would fail the comparisons with m_clip.
    m_clip = put(p, media, V1, 50, 100);
    Clip *clip = p.clip(m_clip);
    clip->fx->flex.on = false;
    // The box covers the whole 320 x 180 picture. The flex test takes its expected bend from this
    // height.
    clip->fx->flex.box = QRectF(0, 0, 320, 180);
    clip->fx->params[Opacity].keys = {Keyframe{0, 0}, Keyframe{10, 50},
                                      Keyframe{20, 100}}; // the graph lists keyed ones
    PluginSlot limiter = pluginSlot(QStringLiteral("/usr/lib/vst3/Limiter.vst3"), QStringLiteral("0123456789ABCDEF"));
    // The name set here is the first half of the window title that masterPlugin() expects.
    limiter.name = QStringLiteral("Limiter");
    p.master.plugins.append(limiter);
    m_f->w().undoArea()->replace(p);
    m_f->w().projectChanged();
    m_f->w().resize(1280, 800);
    m_f->w().show();
    m_f->w().standardLayout();
    // show() only asks the window system for a window. The tests begin once it is really exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&m_f->w()));
}

void TstSelectBeforeGrab::cleanup()
{
    // Destroys the old window before the next init(). Left to the assignment there, the new
    // fixture would be built while the old one still lived.
    m_f.reset();
}

void TstSelectBeforeGrab::demoExportDialog()
{
    // value(1) gives an empty preset when the list has fewer than two entries, and the next line
    // catches that.
    const QString preset = exportPresets().value(1).id;
    QVERIFY(!preset.isEmpty());
    select(QStringLiteral("export") + QLatin1Char(':') + preset + QStringLiteral(":2"));
    // The dialog is not handed back by select(), so it is looked for among the visible top-level
    // windows.
    RenderDialog *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<RenderDialog *>(w); d && d->isVisible())
            dialog = d;
    QVERIFY(dialog);
    QCOMPARE(dialog->fileName(), QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/Demo.mp4")));
    QCOMPARE(dialog->tabs()->currentIndex(), 2);
    QVERIFY(!dialog->selectedPresets().isEmpty());
    QCOMPARE(dialog->selectedPresets().constFirst()->id, preset);
    // With this attribute set, reject() also deletes the dialog, so the test neither deletes it
    // nor touches it afterwards.
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->reject();
}

void TstSelectBeforeGrab::libraryFolder_data()
{
    // A folder key may hold a colon itself: "library:tgroup:news:3" is folder "tgroup:news" with
    // number 3, and "library:jorv:particles:0" is folder "jorv:particles" with number 0.
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("dock");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row"); // clamped to the rows there are; -1: none to select
    QTest::newRow("my packs, row 2") << "library:mypacks:2" << "presets" << "mypacks" << 0 << 2;
    QTest::newRow("row past the end") << "library:mypacks:999" << "presets" << "mypacks" << 0 << 999;
    // Transition groups have no cards in this build: the folder opens empty.
    QTest::newRow("transition group") << "library:tgroup:news:3" << "presets" << "tgroup:news" << 1 << -1;
    QTest::newRow("designs at row 0") << "library:designs" << "presets" << "designs" << 0 << -1;
    // Any other key is searched in the effect controls' library, the number its tab.
    QTest::newRow("searched, tab 0") << "library:jorv:particles:0" << "effects" << "jorv:particles" << 0 << -1;
    QTest::newRow("searched, tab 1") << "library:mytransitions:1" << "effects" << "mytransitions" << 1 << -1;
}

void TstSelectBeforeGrab::libraryFolder()
{
    QFETCH(QString, select);
    QFETCH(QString, dock);
    QFETCH(QString, folder);
    QFETCH(int, page);
    QFETCH(int, row);
    // this-> is needed because QFETCH declares a local string named select, which hides the
    // method.
    this->select(select);
    QVERIFY(dockShown(dock));
    // There are two libraries, one in the presets dock and one inside the effect controls. The
    // dock column decides which of them must have changed.
    EffectsLibrary *library = dock == QLatin1String("presets") ? m_f->w().panels()->library()
                                                               : m_f->w().panels()->effectControls()->library();
    QCOMPARE(library->currentFolder(), folder);
    QCOMPARE(library->page(), page);
    if (row >= 0) {
        // More than two rows make row 2 a real row. With 10 rows, 2 stays 2 and 999 becomes 9.
        QVERIFY(library->rowCount() > 2);
        QCOMPARE(library->currentRow(), std::min(row, library->rowCount() - 1));
    }
}

void TstSelectBeforeGrab::clipTransitionDialog()
{
    int opened = 0;
    // The runner takes the place of showing the dialog: it counts the call and returns at once, so
    // no modal window blocks the test.
    m_f->w().panels()->effectControls()->setTransitionDialogRunner([&opened](TransitionDialog &) {
        ++opened;
        return false;
    });
    select(QStringLiteral("transition:%1").arg(m_clip));
    QCOMPARE(m_f->w().panels()->timeline()->selection(), QSet<int32_t>{m_clip});
    QVERIFY(dockShown(QStringLiteral("effects")));
    // Modal, so it waits for the event loop.
    QCOMPARE(opened, 0);
    // Runs the event loop until the queued call has come, and fails if it does not come in time.
    QTRY_COMPARE(opened, 1);
}

void TstSelectBeforeGrab::reviewAndRundownPages()
{
    ReviewPanel *review = m_f->w().panels()->review();
    // Without a team the review has no tabs to choose.
    select(QStringLiteral("review:2"));
    QVERIFY(dockShown(QStringLiteral("review")));
    // Page 2 was asked for, but the panel stays on page 0.
    QCOMPARE(review->page(), 0);
    const QString film = m_f->dir.filePath(QStringLiteral("film.jorvedit"));
    // The panel's own user is written in as the owner, and the team is on disk before setProject()
    // is given the film it belongs to.
    testsupport::writeTeam(film, {review->team()->user(), QStringLiteral("owner")});
    review->team()->setProject(film);
    select(QStringLiteral("review:2"));
    QCOMPARE(review->page(), 2);
    select(QStringLiteral("rundown:7"));
    QVERIFY(dockShown(QStringLiteral("rundown")));
    // Page 7 is past the end and is taken down to the last page.
    QCOMPARE(m_f->w().panels()->rundown()->page(), RundownPanel::kPageCount - 1);
}

void TstSelectBeforeGrab::graphOnAClip()
{
    // The parts after the clip are the parameter, the keyframe index and the view, in that order.
    // init() gave the clip three opacity keyframes, so index 2 is the last of them.
    select(QStringLiteral("graph:%1:6:2:1").arg(m_clip));
    QVERIFY(dockShown(QStringLiteral("graph")));
    QCOMPARE(m_f->w().panels()->timeline()->selection(), QSet<int32_t>{m_clip});
    GraphEditor *graph = m_f->w().panels()->graphEditor();
    QCOMPARE(graph->clip(), m_clip);
    QCOMPARE(graph->parameter(), 6);
    QCOMPARE(graph->keyframe(), 2);
    QCOMPARE(graph->view(), 1);
}

void TstSelectBeforeGrab::vfxToolsInView()
{
    select(QStringLiteral("vfx:%1").arg(m_clip), QStringLiteral("60"));
    QCOMPARE(m_f->w().panels()->timeline()->selection(), QSet<int32_t>{m_clip});
    QCOMPARE(m_f->w().panels()->timeline()->playhead(), 60);
    QVERIFY(dockShown(QStringLiteral("effects")));
    EffectControls *controls = m_f->w().panels()->effectControls();
    // The row may come into view only after further events have run, so the check is repeated for
    // up to 3 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(controls->isRowInView(QStringLiteral("trackingRow")), 3000);
}

void TstSelectBeforeGrab::masterPlugin()
{
    select(QStringLiteral("plugin"));
    QVERIFY(dockShown(QStringLiteral("mixer")));
    QWidget *window = m_f->w().panels()->mixer()->pluginWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The plugin must have a window of its own and not be a widget inside the mixer.
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Limiter \u00b7 Master"));
}

void TstSelectBeforeGrab::flexBendsTheLatticeInOneStep()
{
    UndoArea *undo = m_f->w().undoArea();
    select(QStringLiteral("flex:%1:cage").arg(m_clip));
    // A reference into the project held by the undo area. It is read only before undo(); after
    // that the clip is looked up again, since the step may replace what it refers to.
    const FlexWarp &warp = undo->project().clip(m_clip)->fx->flex;
    QVERIFY(warp.cage);
    QCOMPARE(warp.soft, 300.0);
    QCOMPARE(warp.lattice.shapes.size(), 1);
    const QList<QPointF> bent = warp.lattice.shapes.constFirst().points;
    const QPolygonF rest = warp.restPoints();
    QCOMPARE(bent.size(), rest.size());
    const double h = warp.box.height();
    for (int i = 0; i < rest.size(); ++i) {
        // The points lie row by row, so i % cols is the column and i / cols the row.
        const int c = i % warp.cols;
        // With a height of 180, column 1 moves by 16.2 * sin(1.3), about 15.6. In the top row 9 *
        // cos(0.8), about 6.3, is taken off, which leaves about 9.3. Column 0 moves only in the
        // top row, by -9.
        double dy = 0.09 * h * std::sin(1.3 * c);
        if (i / warp.cols == 0)
            dy -= 0.05 * h * std::cos(0.8 * c);
        QCOMPARE(bent[i].x(), rest[i].x());
        // An absolute tolerance, because the relative one of QCOMPARE is of little use for values
        // near 0. The message names the point that is off.
        QVERIFY2(std::abs(bent[i].y() - (rest[i].y() + dy)) < 1e-9, qPrintable(QString::number(i)));
    }
    // One step takes the whole bend back.
    undo->undo();
    QVERIFY(undo->project().clip(m_clip)->fx->flex.lattice.shapes.isEmpty());
}

void TstSelectBeforeGrab::negativeTemplateChangesNothing()
{
    const Project before = m_f->w().undoArea()->project();
    const int steps = m_f->w().undoArea()->history().undoCount();
    // The template dialog opens; cancelled, it makes nothing.
    QTimer::singleShot(0, [] {
        // Queued before select(), so that it can run in the event loop a modal dialog starts
        // inside that call.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ProgrammeTemplateDialog *>(w); d && d->isVisible())
                d->reject();
    });
    select(QStringLiteral("template:-1"));
    QVERIFY(m_f->w().undoArea()->project() == before);
    // The undo count is compared as well, because a step that changes nothing would leave the
    // project equal but still lengthen the history.
    QCOMPARE(m_f->w().undoArea()->history().undoCount(), steps);
}

QTEST_MAIN(TstSelectBeforeGrab)
#include "tst_selectbeforegrab.moc"
