// The editor's windows on a 1280x800 screen under a window manager's title
// bar, in each language: each opens within the work area, and a layout keeps
// the main window's size and state.
#include "common/look.h"
#include "common/translator.h"
#include "editor/app/languagechoice.h"
#include "editor/model/animation.h"
#include "editor/startup/shellwindow.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/keyframelane.h"
#include "editor/ui/export/exportarea.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/timelinegeometry.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/timecode.h"
#include "tests/editor/ui/exportwindows.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/offscreenscreen.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/settled.h"
#include "tests/support/shownwidgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace editor;

namespace {

constexpr QSize kWorkArea(1280, 775);

struct Language
{
    Translator translator;
    explicit Language(const QString &code) { installLanguage(qApp, code, &translator); }
    ~Language() { QCoreApplication::removeTranslator(&translator); }
};

QString placeOf(const QWidget &w)
{
    const QRect f = w.frameGeometry();
    return QStringLiteral("%1,%2 %3x%4 (least %5x%6)")
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(w.minimumSizeHint().width())
        .arg(w.minimumSizeHint().height());
}

bool withinWorkArea(const QWidget &w)
{
    return w.screen()->availableGeometry().contains(w.frameGeometry());
}

// The main window opened in the standard layout, the Presets page shown when asked.
bool openStandardLayout(WindowFixture &f, bool presetsPage)
{
    openMainWindow(f.w());
    if (!QTest::qWaitForWindowExposed(&f.w()))
        return false;
    f.w().layoutsArea()->editingLayout();
    QTest::qWait(200);
    if (presetsPage) {
        f.w().layoutsArea()->showLibraryPage(true, 0);
        QTest::qWait(200);
    }
    return true;
}

void addLanguages()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

} // namespace

class TstEditorWindowScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kWorkArea);
        // The look the program starts with, whose fonts and margins decide the sizes.
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
        editorStyleSheet(qApp);
    }
    void mainWindowOpensWithin_data() { addLanguages(); }
    void mainWindowOpensWithin();
    void exportWindowsOpenWithinAndWhole_data();
    void exportWindowsOpenWithinAndWhole();
    void mixerPageOpensWithin_data() { addLanguages(); }
    void mixerPageOpensWithin();
    void shortcutsDialogOpensWithin_data() { addLanguages(); }
    void shortcutsDialogOpensWithin();
    void layoutKeepsTheMaximisedWindow_data() { addLanguages(); }
    void layoutKeepsTheMaximisedWindow();
    void colourLayoutShowsTracks_data() { addLanguages(); }
    void colourLayoutShowsTracks();
    void openedDockShowsItsContent_data();
    void openedDockShowsItsContent();
    void effectControlsBesidePresetsShowKeys_data();
    void effectControlsBesidePresetsShowKeys();
};

void TstEditorWindowScreen::mainWindowOpensWithin()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    QTest::qWait(100);
    QVERIFY2(withinWorkArea(f.w()), qPrintable(placeOf(f.w())));
}

void TstEditorWindowScreen::exportWindowsOpenWithinAndWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("window");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *window : {"render queue", "export"})
            QTest::addRow("%s %s", code, window) << QString::fromLatin1(code) << QString::fromLatin1(window);
}

// The render queue and the Export dialog as they open: within the work area,
// every text whole, none left in English; the dialog's every tab.
void TstEditorWindowScreen::exportWindowsOpenWithinAndWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, window);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    QWidget *opened = openExportWindow(f, window);
    QVERIFY(opened);
    QVERIFY2(withinWorkArea(*opened), qPrintable(placeOf(*opened)));
    QStringList faults;
    onEachPage(opened, [&](int) {
        for (const testsupport::CutText &t :
             testsupport::cutTexts(opened) + testsupport::cutInHeight(opened) + testsupport::cutComboTexts(opened))
            faults << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
        if (language != QLatin1String("en"))
            faults << testsupport::englishLeft(opened);
    });
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TstEditorWindowScreen::mixerPageOpensWithin()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    f.w().pages()->showMixerPage(-1, 0);
    QWidget *page = f.w().pages()->mixerPage();
    QVERIFY(page && QTest::qWaitForWindowExposed(page));
    QVERIFY2(withinWorkArea(*page), qPrintable(placeOf(*page)));
}

void TstEditorWindowScreen::shortcutsDialogOpensWithin()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    QString place;
    bool within = false;
    // Looked at once the dialog is up, however long a busy machine takes to show it.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            look.stop();
            place = placeOf(*dialog);
            within = withinWorkArea(*dialog);
            dialog->reject();
        }
    });
    look.start(100);
    f.w().commandsArea()->saveKeyboardShortcuts();
    QVERIFY2(!place.isEmpty(), "no dialog");
    QVERIFY2(within, qPrintable(place));
}

void TstEditorWindowScreen::layoutKeepsTheMaximisedWindow()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    f.w().showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    QTRY_VERIFY(f.w().isMaximized());
    const QSize maximised = f.w().size();
    f.w().layoutsArea()->colourLayout();
    QTest::qWait(200);
    f.w().layoutsArea()->editingLayout();
    QTest::qWait(200);
    QTRY_VERIFY(f.w().isMaximized());
    QCOMPARE(f.w().size(), maximised);
}

void TstEditorWindowScreen::colourLayoutShowsTracks()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    f.w().layoutsArea()->colourLayout();
    QTest::qWait(200);
    TimelineWidget *widget = f.w().panels()->timeline();
    QVERIFY(widget && widget->isVisible());
    // The layout's notice, cut in the status line, stands whole in a row over
    // the timeline while it is read; the tracks are counted once it has gone.
    if (const QLabel *note = f.w().findChild<QLabel *>(QStringLiteral("statusWhole")))
        QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 30000);
    // Clips are graded across tracks: at least two tracks stand whole.
    int whole = 0;
    for (const timeline::Row &row : timeline::rows(*widget->project(), timeline::View{}))
        whole += row.extentBottom() <= widget->visibleRegion().boundingRect().bottom() + 1 ? 1 : 0;
    QVERIFY2(whole >= 2, qPrintable(QStringLiteral("%1 whole in %2 px").arg(whole).arg(widget->visibleRegion().boundingRect().height())));
}

void TstEditorWindowScreen::openedDockShowsItsContent_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dock");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *dock : {"subtitles", "quality", "transitions", "effects", "presets+effects"})
            QTest::addRow("%s %s", code, dock) << QString::fromLatin1(code) << QString::fromLatin1(dock);
}

void TstEditorWindowScreen::openedDockShowsItsContent()
{
    // The least a table's last column (cue texts, what a check found) shows.
    constexpr int kLeastTextColumn = 80;
    QFETCH(QString, language);
    QFETCH(QString, dock);
    Language installed(language);
    WindowFixture f;
    // "presets+effects": Effect controls opened beside the Presets page.
    const bool presets = dock.startsWith(QLatin1String("presets+"));
    dock = dock.section(QLatin1Char('+'), -1);
    QVERIFY(openStandardLayout(f, presets));
    f.w().panels()->showDock(dock);
    QTest::qWait(200);
    QDockWidget *d = f.w().layoutsArea()->dock(dock);
    QVERIFY(d && d->isVisible() && !d->visibleRegion().isEmpty());
    QStringList cut;
    for (QScrollBar *bar : d->findChildren<QScrollBar *>(QStringLiteral("panelSlide")))
        if (bar->orientation() == Qt::Horizontal && bar->isVisible() && bar->maximum() > 0)
            cut << QStringLiteral("scrolls sideways by %1").arg(bar->maximum());
    for (QHeaderView *header : d->findChildren<QHeaderView *>()) {
        if (!header->isVisible() || header->orientation() != Qt::Horizontal || header->count() == 0)
            continue;
        const int last = header->logicalIndex(header->count() - 1);
        const int shown = header->width() - header->sectionViewportPosition(last);
        if (shown < kLeastTextColumn)
            cut << QStringLiteral("column %1 shows %2 px").arg(header->model()->headerData(last, Qt::Horizontal).toString()).arg(shown);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 px wide: %2").arg(d->width()).arg(cut.join(QStringLiteral("; ")))));
    // The window keeps its place within the work area.
    QVERIFY2(withinWorkArea(f.w()), qPrintable(placeOf(f.w())));
}

void TstEditorWindowScreen::effectControlsBesidePresetsShowKeys_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("presets");
    QTest::addColumn<QString>("how");
    for (const char *code : {"en", "ru", "hy"}) {
        const QString language = QString::fromLatin1(code);
        QTest::addRow("%s presets, shown", code) << language << true << "show";
        QTest::addRow("%s presets, windows menu", code) << language << true << "tick";
    }
    // Opened from a menu in the standard layout beside the Inspector's column,
    // where the row beside it gives it its room.
    for (const char *code : {"en", "ru", "hy"}) {
        QTest::addRow("%s standard, opened", code) << QString::fromLatin1(code) << false << "open";
        QTest::addRow("%s standard, shown", code) << QString::fromLatin1(code) << false << "show";
        QTest::addRow("%s standard, clip selected", code) << QString::fromLatin1(code) << false << "select";
    }
}

// Effect controls opened for a clip whose opacity has keys, beside the
// Presets page or in the standard layout: the keyframe lane has room to show
// them, and no name, heading or value beside it is cut.
void TstEditorWindowScreen::effectControlsBesidePresetsShowKeys()
{
    // The least width of the lane in which keys a second apart stand apart.
    constexpr int kLeastLane = 100;
    // Its header's start and end times stand apart.
    constexpr int kTimesApart = 2 * 8 + 4;
    QFETCH(QString, language);
    QFETCH(bool, presets);
    QFETCH(QString, how);
    Language installed(language);
    WindowFixture f;
    QVERIFY(openStandardLayout(f, presets));
    Project p;
    const int32_t clip = testsupport::put(p, testsupport::addFile(p, 500), testsupport::V1, 0, 100);
    p.clip(clip)->fx->params[Opacity].keys = {Keyframe{10, 20}, Keyframe{80, 90}};
    f.w().undoArea()->commit(p, QCoreApplication::translate("editor::MediaArea", "Place"));
    f.w().panels()->timeline()->setSelection({clip});
    QDockWidget *d = f.w().layoutsArea()->dock(QStringLiteral("effects"));
    QVERIFY(d);
    // "tick": the Windows menu ticks the panel's own entry; "open": a menu opens it;
    // "select": selecting the clip brings it forward over the Source monitor.
    if (how == QLatin1String("tick") && !d->isVisible())
        d->toggleViewAction()->trigger();
    else if (how == QLatin1String("open"))
        f.w().layoutsArea()->openDock(d);
    else if (how == QLatin1String("show"))
        f.w().panels()->showDock(QStringLiteral("effects"));
    EffectControls *panel = f.w().panels()->effectControls();
    QVERIFY(panel);
    // The docks give and take their room over a few passes, later on a loaded machine: judged once the dock
    // and its lane have stood still for a while.
    testsupport::settled([&] { return qMakePair(d->width(), panel->lane()->visibleRegion().boundingRect()); });
    QVERIFY(d && d->isVisible() && !d->visibleRegion().isEmpty());
    QVERIFY(panel->isShowingControls());
    KeyframeLane *lane = panel->lane();
    const QRect seen = lane->visibleRegion().boundingRect();
    qInfo().noquote() << QStringLiteral("dock %1 px, lane %2 px seen").arg(d->width()).arg(seen.width());
    QVERIFY2(seen.width() >= std::max(kLeastLane, lane->minimumWidth()),
             qPrintable(QStringLiteral("lane %1x%2 seen %3 px in a %4 px dock")
                            .arg(lane->width())
                            .arg(lane->height())
                            .arg(seen.width())
                            .arg(d->width())));
    // Both keys of the opacity row stand within the seen lane, apart.
    const QString opacityRow = QStringLiteral("param%1").arg(int(Opacity));
    auto *row = panel->findChild<QWidget *>(opacityRow);
    QVERIFY(row && row->isVisible());
    for (QWidget *w = row->parentWidget(); w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(row);
            break;
        }
    QCoreApplication::processEvents();
    const int band = row->mapTo(lane->parentWidget(), QPoint(0, row->height() / 2)).y() - lane->y();
    QVERIFY2(lane->visibleRegion().contains(QPoint(seen.center().x(), band)), qPrintable(QString::number(band)));
    const auto [first, last] = panel->laneRange();
    const QFontMetrics times(uiFont(10, 500));
    const int bothTimes = times.horizontalAdvance(formatTimecode(first, panel->project().fps))
        + times.horizontalAdvance(formatTimecode(last, panel->project().fps)) + kTimesApart;
    QVERIFY2(seen.width() >= bothTimes, qPrintable(QStringLiteral("%1 < %2").arg(seen.width()).arg(bothTimes)));
    QList<int> xs;
    for (const LaneKey &key : panel->keysOf(*panel->pictureClip(), Opacity)) {
        const int x = qRound(lane->frameX(qint64(panel->pictureClip()->sequenceFrameAt(double(key.frame)))));
        QVERIFY2(lane->visibleRegion().contains(QPoint(x, band)),
                 qPrintable(QStringLiteral("key at %1 of %2").arg(x).arg(seen.width())));
        xs << x;
    }
    QCOMPARE(xs.size(), 2);
    QVERIFY(xs.at(1) - xs.at(0) >= kLeastLane / 2);
    QStringList cut;
    for (const testsupport::CutText &t : testsupport::cutTexts(d->widget()))
        cut << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

JORV_TEST_MAIN_ON_SCREEN(TstEditorWindowScreen, 1280, 775)
#include "tst_editorwindowscreen.moc"
