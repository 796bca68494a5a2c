// The editor's window at 1280x800 in each language, as a user meets it: the
// docks' tabs named whole, the monitors fitting their pictures with their
// time on one line, Effect
// controls' names whole.
#include "common/look.h"
#include "common/translator.h"
#include "editor/app/languagechoice.h"
#include "editor/library/effectslibrary.h"
#include "editor/model/animation.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/editor/ui/monitorrows.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/shownwidgets.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLayout>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

using namespace editor;
using namespace testsupport;

namespace {

constexpr QSize kWindow(1280, 800);
// The room a panel has in the narrowest column beside the monitor.
constexpr int kNarrowDock = 210;

// The language's catalogue installed as the editor installs it, while it lives.
struct Language
{
    Translator translator;
    explicit Language(const QString &code) { installLanguage(qApp, code, &translator); }
    ~Language() { QCoreApplication::removeTranslator(&translator); }
};

// A window of the size, shown, in the layout the call sets out.
struct ShownWindow
{
    WindowFixture f;
    explicit ShownWindow(const std::function<void(EditorWindow &)> &layout)
    {
        f.w().resize(kWindow);
        f.w().show();
        if (!QTest::qWaitForWindowExposed(&f.w()))
            return;
        layout(f.w());
        // The layouts set their sizes a turn later, and the docks' bars lay out after.
        QTest::qWait(200);
        for (QWidget *w : f.w().findChildren<QWidget *>())
            if (w->layout())
                w->layout()->activate();
        QTest::qWait(100);
    }
    EditorWindow &w() { return f.w(); }
};

QString line(const CutText &t)
{
    return QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
}

// A dock the user sees into: shown, not behind another tab, not folded to its title.
bool seenInto(const QDockWidget *dock)
{
    return dock->isVisible() && dock->widget() && !dock->widget()->visibleRegion().isEmpty()
        && !dock->property("folded").toBool();
}

// The texts cut in the parts of the window a user sees: the header, the tab
// bars, the docks' title bars, and every page of the docks seen into.
QStringList cutInShownParts(EditorWindow &w)
{
    QStringList cut;
    const auto check = [&cut](QWidget *part) {
        for (const CutText &t : cutTexts(part))
            cut << line(t);
    };
    for (QWidget *part : w.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!part->isVisible() || part->visibleRegion().isEmpty())
            continue;
        auto *dock = qobject_cast<QDockWidget *>(part);
        if (dock && !seenInto(dock))
            check(dock->titleBarWidget());
        else
            forEachPage(part, check);
    }
    cut.removeDuplicates();
    return cut;
}

QDockWidget *dockOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *dock = qobject_cast<QDockWidget *>(p))
            return dock;
    return nullptr;
}

int logged(const QStringList &lines)
{
    for (const QString &l : lines)
        qInfo().noquote() << l;
    return int(lines.size());
}

// The layout by its name, the library page over the standard one for "presets".
void setLayout(EditorWindow &w, const QString &layout)
{
    LayoutsArea *area = w.layoutsArea();
    if (layout == QLatin1String("colour"))
        area->colourLayout();
    else if (layout == QLatin1String("sound"))
        area->soundLayout();
    else
        area->editingLayout();
    if (layout == QLatin1String("presets"))
        area->showLibraryPage(true, 0);
}

// The standard layout with a clip placed and selected, its Effect controls shown.
void showClipEffects(EditorWindow &w)
{
    w.layoutsArea()->editingLayout();
    Project p;
    const int32_t clip = put(p, addFile(p, 500), V1, 0, 50);
    w.undoArea()->commit(p, QCoreApplication::translate("editor::MediaArea", "Place"));
    w.panels()->timeline()->setSelection({clip});
    w.panels()->showDock(QStringLiteral("effects"));
}

// The items of a tree whose text its view draws shorter than the text: each
// item's wanted width (the delegate's) against its room within the viewport.
QStringList cutItems(QTreeWidget *tree)
{
    QStringList cut;
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.widget = tree;
    const int viewport = tree->viewport()->width();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QModelIndex index = tree->indexFromItem(*it);
        const QRect rect = tree->visualRect(index);
        if (rect.isEmpty())
            continue;
        const int need = tree->itemDelegate()->sizeHint(option, index).width();
        const int room = std::min(rect.right() + 1, viewport) - rect.left();
        if (need > room)
            cut << QStringLiteral("%1  (%2 > %3)").arg((*it)->text(0)).arg(need).arg(room);
    }
    return cut;
}

void addLanguages()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

} // namespace

class TstEditorWindowFits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void standardLayoutWhole_data() { addLanguages(); }
    void standardLayoutWhole();
    void layoutsWhole_data();
    void layoutsWhole();
    void monitorsFitTheirPictures_data();
    void monitorsFitTheirPictures();
    void panelsWhole_data();
    void panelsWhole();
    void timelineBarWhole_data();
    void timelineBarWhole();
    void effectControlsNamesWhole_data() { addLanguages(); }
    void effectControlsNamesWhole();
    void mixerStripsWhole_data() { addLanguages(); }
    void mixerStripsWhole();
    void effectControlsNamesTranslated_data();
    void effectControlsNamesTranslated();
    void subtitlesWhole_data();
    void subtitlesWhole();
    void libraryFoldersWhole_data();
    void libraryFoldersWhole();
};

void TstEditorWindowFits::initTestCase()
{
    setLookVariant(LookVariant::Editor);
    applyLook(qApp, false, false);
    editorStyleSheet(qApp);
}

void TstEditorWindowFits::standardLayoutWhole()
{
    QFETCH(QString, language);
    Language installed(language);
    ShownWindow s([](EditorWindow &w) { w.layoutsArea()->editingLayout(); });
    QCOMPARE(s.w().size(), kWindow);
    // Every tab of a dock area shows its whole name, and all stand within their bar.
    QStringList tabs;
    for (QTabBar *bar : s.w().findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        QList<CutText> cut;
        addCutTabs(bar, cut);
        for (const CutText &t : std::as_const(cut))
            tabs << line(t);
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i) && bar->tabRect(i).right() >= bar->width())
                tabs << QStringLiteral("%1 beyond its bar (%2 of %3)")
                            .arg(bar->tabText(i))
                            .arg(bar->tabRect(i).right())
                            .arg(bar->width());
    }
    QCOMPARE(logged(tabs), 0);
    QCOMPARE(logged(cutInShownParts(s.w())), 0);
}

void TstEditorWindowFits::layoutsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("layout");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *layout : {"colour", "sound", "presets"})
            QTest::addRow("%s %s", code, layout) << QString::fromLatin1(code) << QString::fromLatin1(layout);
}

void TstEditorWindowFits::layoutsWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, layout);
    Language installed(language);
    ShownWindow s([layout](EditorWindow &w) { setLayout(w, layout); });
    QCOMPARE(s.w().size(), kWindow);
    // What the docks hold, each page of it (their title bars: see the standard layout).
    QStringList cut;
    for (QDockWidget *dock : s.w().findChildren<QDockWidget *>())
        if (seenInto(dock))
            forEachPage(dock->widget(), [&cut](QWidget *part) {
                for (const CutText &t : cutTexts(part))
                    cut << line(t);
            });
    cut.removeDuplicates();
    QCOMPARE(logged(cut), 0);
}

void TstEditorWindowFits::monitorsFitTheirPictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("layout");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *layout : {"standard", "colour", "sound", "presets"})
            QTest::addRow("%s %s", code, layout) << QString::fromLatin1(code) << QString::fromLatin1(layout);
}

void TstEditorWindowFits::monitorsFitTheirPictures()
{
    QFETCH(QString, language);
    QFETCH(QString, layout);
    Language installed(language);
    ShownWindow s([layout](EditorWindow &w) { setLayout(w, layout); });
    QCOMPARE(s.w().size(), kWindow);
    int seen = 0;
    for (MonitorPanel *monitor : {s.w().panels()->sourceMonitor(), s.w().panels()->programMonitor()}) {
        QDockWidget *dock = dockOf(monitor);
        QVERIFY(dock);
        if (!seenInto(dock))
            continue;
        ++seen;
        const QString name = dock->objectName();
        // The picture always fits: no scroll bar, the whole view inside the dock.
        for (QScrollBar *bar : dock->findChildren<QScrollBar *>())
            QVERIFY2(!bar->isVisible(), qPrintable(name));
        const QRect view(monitor->view()->mapTo(dock, QPoint(0, 0)), monitor->view()->size());
        QVERIFY2(dock->rect().contains(view),
                 qPrintable(QStringLiteral("%1: %2 in %3").arg(name).arg(view.width()).arg(dock->width())));
        QVERIFY2(view.width() > 0 && view.height() > 0, qPrintable(name));
        // The monitor's keys show their words whole, or their icons alone.
        QStringList cut;
        for (const CutText &t : cutTexts(monitor))
            cut << line(t);
        // The time and the total read whole on one line.
        cut += timeRowFaults(monitor, name);
        QCOMPARE(logged(cut), 0);
    }
    QVERIFY(seen > 0);
}

void TstEditorWindowFits::panelsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dock");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *dock :
             {"review", "rundown", "quality", "assistant", "scopes", "graph", "multicam", "reference", "subtitles"})
            QTest::addRow("%s %s", code, dock) << QString::fromLatin1(code) << QString::fromLatin1(dock);
}

void TstEditorWindowFits::panelsWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, dock);
    Language installed(language);
    ShownWindow s([dock](EditorWindow &w) {
        w.layoutsArea()->editingLayout();
        w.panels()->showDock(dock);
    });
    QCOMPARE(s.w().size(), kWindow);
    QDockWidget *shown = s.w().layoutsArea()->dock(dock);
    QVERIFY(seenInto(shown));
    // Each page of the panel, where it opens in the standard layout.
    QStringList cut;
    forEachPage(shown, [&cut](QWidget *part) {
        for (const CutText &t : cutTexts(part))
            cut << line(t);
    });
    cut.removeDuplicates();
    QCOMPARE(logged(cut), 0);
}

void TstEditorWindowFits::timelineBarWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("layout");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *layout : {"standard", "sound", "presets"})
            QTest::addRow("%s %s", code, layout) << QString::fromLatin1(code) << QString::fromLatin1(layout);
}

void TstEditorWindowFits::timelineBarWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, layout);
    Language installed(language);
    ShownWindow s([layout](EditorWindow &w) { setLayout(w, layout); });
    QCOMPARE(s.w().size(), kWindow);
    QDockWidget *dock = s.w().layoutsArea()->dock(QStringLiteral("timeline"));
    QVERIFY(seenInto(dock));
    // Its keys show their words whole, or their icons alone with the words as tips.
    QStringList cut;
    for (const CutText &t : cutTexts(dock))
        cut << line(t);
    QCOMPARE(logged(cut), 0);
}

void TstEditorWindowFits::effectControlsNamesWhole()
{
    QFETCH(QString, language);
    Language installed(language);
    ShownWindow s(showClipEffects);
    QCOMPARE(s.w().size(), kWindow);
    QDockWidget *dock = s.w().layoutsArea()->dock(QStringLiteral("effects"));
    QVERIFY(seenInto(dock));
    // Every row's name, every group's title and every key shows whole.
    EffectControls *controls = s.w().panels()->effectControls();
    QStringList cut;
    for (const CutText &t : cutTexts(controls))
        cut << line(t);
    QCOMPARE(logged(cut), 0);
    // Its values, lists and keys stand whole within the panel's width.
    QStringList beyond;
    for (QWidget *w : controls->findChildren<QWidget *>()) {
        const bool control =
            qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w);
        if (control && w->isVisible() && clippedWidth(w) > 0)
            beyond << QStringLiteral("%1 cut by %2").arg(widgetPath(w)).arg(clippedWidth(w));
    }
    QCOMPARE(logged(beyond), 0);
    // Nothing is scrolled out of sight at the sides.
    for (QScrollBar *bar : dock->findChildren<QScrollBar *>())
        if (bar->orientation() == Qt::Horizontal)
            QCOMPARE(bar->value(), 0);
}

void TstEditorWindowFits::mixerStripsWhole()
{
    QFETCH(QString, language);
    Language installed(language);
    ShownWindow s([](EditorWindow &w) {
        w.layoutsArea()->editingLayout();
        w.panels()->showDock(QStringLiteral("mixer"));
    });
    QDockWidget *dock = s.w().layoutsArea()->dock(QStringLiteral("mixer"));
    QVERIFY(seenInto(dock));
    // Each strip in sight shows its keys, boxes and titles whole (the mixer
    // scrolls sideways to the others).
    QStringList cut;
    int seen = 0;
    for (QWidget *strip : dock->findChildren<QWidget *>(QStringLiteral("mixerStrip"))) {
        if (!strip->isVisible() || clippedWidth(strip) > 0)
            continue;
        ++seen;
        for (const CutText &t : cutTexts(strip))
            cut << line(t);
    }
    QVERIFY(seen > 0);
    cut.removeDuplicates();
    QCOMPARE(logged(cut), 0);
}

void TstEditorWindowFits::effectControlsNamesTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ru") << QStringLiteral("ru");
    QTest::newRow("hy") << QStringLiteral("hy");
}

void TstEditorWindowFits::effectControlsNamesTranslated()
{
    QFETCH(QString, language);
    Language installed(language);
    ShownWindow s(showClipEffects);
    // Each value row built names its value in the language, none in English.
    QStringList english;
    int rows = 0;
    for (auto *name : s.w().panels()->effectControls()->findChildren<QLabel *>()) {
        bool number = false;
        const int id =
            name->objectName().startsWith(QLatin1String("scrub")) ? name->objectName().mid(5).toInt(&number) : -1;
        if (!number || id < 0 || id >= ParamCount)
            continue;
        ++rows;
        if (name->text() == QLatin1String(paramInfo(id).name))
            english << name->text();
    }
    QVERIFY(rows >= 6);
    QCOMPARE(logged(english), 0);
}

void TstEditorWindowFits::subtitlesWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("column");
    for (const char *code : {"en", "ru", "hy"})
        for (int column : {kNarrowDock, 330})
            QTest::addRow("%s %d", code, column) << QString::fromLatin1(code) << column;
}

void TstEditorWindowFits::subtitlesWhole()
{
    QFETCH(QString, language);
    QFETCH(int, column);
    Language installed(language);
    ShownWindow s([](EditorWindow &w) {
        w.layoutsArea()->editingLayout();
        w.panels()->showDock(QStringLiteral("subtitles"));
    });
    QDockWidget *dock = s.w().layoutsArea()->dock(QStringLiteral("subtitles"));
    QVERIFY(seenInto(dock));
    // The column at the width, the narrowest as narrow as the layouts make it
    // (the monitor beside it takes up the rest, so the row's width stays).
    QDockWidget *program = s.w().layoutsArea()->dock(QStringLiteral("program"));
    QVERIFY(program);
    s.w().resizeDocks({program, dock}, {program->width() + dock->width() - column, column}, Qt::Horizontal);
    QTest::qWait(100);
    QWidget *panel = s.w().panels()->subtitles();
    const int room = panel->parentWidget()->width();
    QVERIFY2(room <= column && room > column - 30, qPrintable(QString::number(room)));
    // The panel needs no more than the column's width: nothing to scroll to at
    // the sides, every control whole in the column, its words whole.
    QStringList cut;
    for (QScrollBar *bar : dock->findChildren<QScrollBar *>())
        if (bar->orientation() == Qt::Horizontal && bar->isVisible())
            cut << QStringLiteral("scrolls sideways by %1").arg(bar->maximum());
    for (QWidget *w : panel->findChildren<QWidget *>())
        if (w->isVisible()
            && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
                || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QLabel *>(w))
            && clippedWidth(w) > 0)
            cut << QStringLiteral("%1 cut by %2").arg(widgetPath(w)).arg(clippedWidth(w));
    for (const CutText &t : cutTexts(panel))
        cut << line(t);
    // A list narrower than the column shows its entry whole.
    const int values = panel->layout()->contentsRect().width();
    for (QComboBox *list : panel->findChildren<QComboBox *>()) {
        if (!list->isVisible() || list->width() >= values)
            continue;
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.frame = list->hasFrame();
        const int field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
        const int need = list->fontMetrics().horizontalAdvance(list->currentText());
        if (need > field)
            cut << QStringLiteral("%1  (%2 > %3)  [%4]")
                       .arg(list->currentText())
                       .arg(need)
                       .arg(field)
                       .arg(widgetPath(list));
    }
    cut.removeDuplicates();
    QCOMPARE(logged(cut), 0);
}

void TstEditorWindowFits::libraryFoldersWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("page");
    for (const char *code : {"en", "ru", "hy"})
        for (const auto &[page, name] : {std::pair{0, "presets"}, {1, "transitions"}, {-1, "effect controls"}})
            QTest::addRow("%s %s", code, name) << QString::fromLatin1(code) << page;
}

void TstEditorWindowFits::libraryFoldersWhole()
{
    QFETCH(QString, language);
    QFETCH(int, page);
    Language installed(language);
    // Page -1: the library Effect controls show while no clip is chosen.
    ShownWindow s([page](EditorWindow &w) {
        w.layoutsArea()->editingLayout();
        if (page >= 0)
            w.layoutsArea()->showLibraryPage(true, page);
        else
            w.panels()->showLibraryFolder(QStringLiteral("jorv:particles"), 0);
    });
    QWidget *library = page >= 0 ? static_cast<QWidget *>(s.w().panels()->library())
                                 : static_cast<QWidget *>(s.w().panels()->effectControls());
    auto *tree = library->findChild<QTreeWidget *>(QStringLiteral("libraryFolders"));
    QVERIFY(tree && tree->isVisible());
    // Each folder's name whole, those under a closed heading too once it opens.
    tree->expandAll();
    QCoreApplication::processEvents();
    QCOMPARE(logged(cutItems(tree)), 0);
    for (QScrollBar *bar : tree->findChildren<QScrollBar *>())
        if (bar->orientation() == Qt::Horizontal)
            QVERIFY(!bar->isVisible());
}

QTEST_MAIN(TstEditorWindowFits)
#include "tst_editorwindowfits.moc"
