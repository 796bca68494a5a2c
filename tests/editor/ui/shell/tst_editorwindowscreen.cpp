// The editor's windows on a 1280x800 screen under a window manager's title
// bar, in each language: each opens within the work area, and a layout keeps
// the main window's size and state.
#include "common/look.h"
#include "common/translator.h"
#include "editor/app/languagechoice.h"
#include "editor/app/shellwindow.h"
#include "editor/ui/export/exportarea.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/timeline/timelinegeometry.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/offscreenscreen.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QScreen>
#include <QTest>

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
    void renderQueueOpensWithin_data() { addLanguages(); }
    void renderQueueOpensWithin();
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

void TstEditorWindowScreen::renderQueueOpensWithin()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    f.w().exportArea()->showRenderQueue();
    QWidget *queue = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != &f.w() && top->isVisible() && top->inherits("editor::RenderQueueWindow"))
            queue = top;
    QVERIFY(queue);
    QVERIFY(QTest::qWaitForWindowExposed(queue));
    QVERIFY2(withinWorkArea(*queue), qPrintable(placeOf(*queue)));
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
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    f.w().layoutsArea()->editingLayout();
    QTest::qWait(200);
    // "presets+effects": Effect controls opened beside the Presets page.
    if (dock.startsWith(QLatin1String("presets+"))) {
        f.w().layoutsArea()->showLibraryPage(true, 0);
        QTest::qWait(200);
        dock = dock.section(QLatin1Char('+'), 1);
    }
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

JORV_TEST_MAIN_ON_SCREEN(TstEditorWindowScreen, 1280, 775)
#include "tst_editorwindowscreen.moc"
