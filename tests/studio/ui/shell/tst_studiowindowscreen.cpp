// The studio's main window and every tool window the control panel opens,
// on a 1280x800 screen under a window manager's title bar, in each language:
// each opens within the work area and stays there on every page, and no key
// or label it shows is cut at the side or below.
#include "common/look.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/workspace/settingsdialog.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include "tests/support/offscreenscreen.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/studiowindow.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QListWidget>
#include <QMap>
#include <QMultiMap>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace {

constexpr QSize kWorkArea(1280, 775);

void addLanguages()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

QString placeOf(const QWidget *w)
{
    const QRect f = w->frameGeometry();
    const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
    return QStringLiteral("%1 at %2,%3 %4x%5 (least %6x%7)")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(least.width())
        .arg(least.height());
}

bool withinWorkArea(const QWidget *w)
{
    return w->screen()->availableGeometry().contains(w->frameGeometry());
}

// The shown keys, labels and faders of the part of a window that its parents
// cut by more than a quarter of their height.
QStringList cutBelow(QWidget *root)
{
    QStringList out;
    for (QWidget *w : testsupport::partWidgets(root)) {
        if (w->window() != root->window() || !w->isVisible() || w->height() <= 0)
            continue;
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = testsupport::drawnText(b->text(), false);
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = testsupport::drawnText(l->text(), testsupport::isRich(l));
        else if (qobject_cast<QAbstractSlider *>(w) && !qobject_cast<QScrollBar *>(w))
            text = QStringLiteral("(fader)");
        if (text.isEmpty())
            continue;
        const int clipped = testsupport::clippedHeight(w);
        if (clipped * 4 > w->height())
            out << QStringLiteral("%1  (%2 of %3 px below)  [%4]")
                       .arg(text)
                       .arg(clipped)
                       .arg(w->height())
                       .arg(testsupport::widgetPath(w));
    }
    return out;
}

// The shown sections of the part's table headers that are narrower than
// their titles, or that stand beyond the table with no bar to scroll them in.
QStringList cutHeaders(QWidget *root)
{
    QStringList out;
    for (QWidget *w : testsupport::partWidgets(root)) {
        auto *h = qobject_cast<QHeaderView *>(w);
        if (!h || h->window() != root->window() || !h->isVisible() || !h->model())
            continue;
        auto *view = qobject_cast<QAbstractScrollArea *>(h->parentWidget());
        const QScrollBar *bar = view ? (h->orientation() == Qt::Horizontal ? view->horizontalScrollBar()
                                                                           : view->verticalScrollBar())
                                     : nullptr;
        const bool scrolls = bar && bar->isVisible();
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QFontMetrics fm(h->font());
        const int length = h->orientation() == Qt::Horizontal ? h->width() : h->height();
        for (int i = 0; i < h->count(); ++i) {
            const QString text = h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString();
            if (h->isSectionHidden(i) || text.isEmpty())
                continue;
            const int at = h->sectionViewportPosition(i);
            const int room = scrolls ? h->sectionSize(i) : std::min(h->sectionSize(i), length - at);
            // The style draws the title within its margins, shortened or clipped where it is longer.
            const bool cut = h->orientation() == Qt::Horizontal
                ? fm.elidedText(text, Qt::ElideRight, room - 2 * margin) != text
                : fm.height() > room;
            const int need = h->orientation() == Qt::Horizontal ? fm.horizontalAdvance(text) + 2 * margin
                                                                : fm.height();
            if (cut)
                out << QStringLiteral("%1  (%2 > %3)  [%4]").arg(text).arg(need).arg(room).arg(testsupport::widgetPath(h));
        }
    }
    return out;
}

// What is wrong with a window of the studio as shown, on each of its pages.
QStringList faults(const testsupport::StudioWindow &studio, QWidget *window)
{
    QStringList out;
    testsupport::forEachPage(window, [&out, &studio, window](QWidget *part) {
        if (!withinWorkArea(window))
            out << QStringLiteral("beyond the work area: %1").arg(placeOf(window));
        for (const testsupport::CutText &t : studio.cutTextsOf(part))
            out << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
        out += cutBelow(part);
        out += cutHeaders(part);
    });
    out.removeDuplicates();
    return out;
}

// The studio's main window opened as the program opens it.
bool showMainWindow(testsupport::StudioWindow &studio)
{
    if (!studio.window)
        return false;
    studio.window->show();
    return QTest::qWaitForWindowExposed(studio.window.get());
}

// The tool window under the name, opened as the studio opens it and shown; null if not.
QWidget *openedToolWindow(testsupport::StudioWindow &studio, const QString &name)
{
    QWidget *w = studio.window->toolWindows()->window(name);
    if (!w || !w->isWindow())
        return nullptr;
    studio.window->openToolWindow(w);
    return QTest::qWaitForWindowExposed(w) ? w : nullptr;
}

int logged(const QStringList &lines)
{
    for (const QString &line : lines)
        qInfo().noquote() << line;
    return int(lines.size());
}

// Whether a key does anything when pressed: a menu, an action, or someone
// listening to it. A picture drawn as a key (the brand mark) is no key.
struct Listened : QObject
{
    using QObject::receivers;
};

bool doesSomething(const QAbstractButton *b)
{
    const auto receivers = &Listened::receivers;
    if (auto *p = qobject_cast<const QPushButton *>(b); p && p->menu())
        return true;
    if (auto *t = qobject_cast<const QToolButton *>(b); t && (t->menu() || t->defaultAction()))
        return true;
    // A tool button listens to its own pressed and released signals.
    const int own = qobject_cast<const QToolButton *>(b) ? 1 : 0;
    for (const char *signal : {SIGNAL(clicked(bool)), SIGNAL(toggled(bool))})
        if ((b->*receivers)(signal) > 0)
            return true;
    for (const char *signal : {SIGNAL(pressed()), SIGNAL(released())})
        if ((b->*receivers)(signal) > own)
            return true;
    return false;
}

// A key's name as a menu entry offering it would read: no symbol before it.
QString keyName(const QAbstractButton *b)
{
    QString text = testsupport::drawnText(b->text(), false);
    while (!text.isEmpty() && !text.front().isLetterOrNumber())
        text.remove(0, 1);
    return text;
}

// What a user can reach in the part of a window, as counts by where it
// stands (class and object names, the same in every language): each shown
// key that does something, and each shown entry of the menus its keys and
// menu bar open. A key
// hidden for want of room is reached when a menu offers it under its name.
void addReachable(QWidget *root, QMap<QString, int> &out)
{
    QMultiMap<QString, QString> hidden; // a hidden key's name, where it stands
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->window() == root->window() && b->isHidden() && b->parentWidget() && b->parentWidget()->isVisible()
            && !keyName(b).isEmpty() && doesSomething(b))
            hidden.insert(keyName(b), testsupport::widgetPath(b));
    const auto addMenu = [&out, &hidden](QMenu *menu, const QString &where) {
        if (!menu)
            return;
        // Menus filled as they open are filled now, as a click would.
        QMetaObject::invokeMethod(menu, "aboutToShow", Qt::DirectConnection);
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->text().isEmpty())
                continue;
            const QString stands = hidden.value(testsupport::drawnText(a->text(), false));
            ++out[stands.isEmpty() ? QStringLiteral("entry of ") + where : QStringLiteral("key ") + stands];
        }
    };
    for (QWidget *w : testsupport::partWidgets(root)) {
        if (w->window() != root->window() || !w->isVisible())
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && doesSomething(b)) {
            const QString where = testsupport::widgetPath(w);
            ++out[QStringLiteral("key ") + where];
            if (auto *p = qobject_cast<QPushButton *>(w))
                addMenu(p->menu(), where);
            if (auto *t = qobject_cast<QToolButton *>(w))
                addMenu(t->menu(), where);
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *a : bar->actions())
                if (a->isVisible())
                    addMenu(a->menu(), testsupport::widgetPath(w));
        }
    }
}

// Every window's reachable keys and entries, over all its pages, by window.
QMap<QString, QMap<QString, int>> reachableKeys(testsupport::StudioWindow &studio)
{
    QMap<QString, QMap<QString, int>> out;
    const auto walk = [&out](const QString &name, QWidget *w) {
        QMap<QString, int> &keys = out[name];
        testsupport::forEachPage(w, [&keys](QWidget *part) {
            QMap<QString, int> page;
            addReachable(part, page);
            // A key seen on several pages counts as often as one page shows it.
            for (auto it = page.cbegin(); it != page.cend(); ++it)
                keys[it.key()] = std::max(keys.value(it.key()), it.value());
        });
    };
    walk(QStringLiteral("main window"), studio.window.get());
    for (const ToolWindowInfo *info : ToolWindows::all()) {
        QWidget *w = openedToolWindow(studio, info->name);
        if (!w)
            continue;
        QCoreApplication::processEvents();
        walk(info->name, w);
        w->hide();
    }
    return out;
}

} // namespace

class TstStudioWindowScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mainWindowFits_data() { addLanguages(); }
    void mainWindowFits();
    void toolWindowsFit_data() { addLanguages(); }
    void toolWindowsFit();
    void gfxSectionsKeepTheWindowStill_data() { addLanguages(); }
    void gfxSectionsKeepTheWindowStill();
    void playoutLibraryHintWhole_data() { addLanguages(); }
    void playoutLibraryHintWhole();
    void everyKeyReachable_data();
    void everyKeyReachable();
    void headerKeysReachableInEveryLiveState_data();
    void headerKeysReachableInEveryLiveState();
    void settingsDialogFits_data() { addLanguages(); }
    void settingsDialogFits();
};

void TstStudioWindowScreen::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kWorkArea);
    setLookVariant(LookVariant::Studio);
    applyLook(qobject_cast<QApplication *>(qApp), false, false);
}

void TstStudioWindowScreen::mainWindowFits()
{
    QFETCH(QString, language);
    testsupport::StudioLanguage installed(language);
    testsupport::StudioWindow studio;
    QVERIFY(showMainWindow(studio));
    // The splitters take their places once the window has settled.
    QTest::qWait(1500);
    qInfo().noquote() << placeOf(studio.window.get());
    QCOMPARE(logged(faults(studio, studio.window.get())), 0);
}

void TstStudioWindowScreen::toolWindowsFit()
{
    QFETCH(QString, language);
    testsupport::StudioLanguage installed(language);
    testsupport::StudioWindow studio;
    QVERIFY(showMainWindow(studio));
    QStringList wrong;
    int opened = 0;
    for (const ToolWindowInfo *info : ToolWindows::all()) {
        QWidget *w = studio.window->toolWindows()->window(info->name);
        if (!w || !w->isWindow())
            continue;
        studio.window->openToolWindow(w);
        if (!QTest::qWaitForWindowExposed(w)) {
            wrong << QStringLiteral("%1 not shown").arg(info->name);
            continue;
        }
        ++opened;
        QCoreApplication::processEvents();
        qInfo().noquote() << info->name << placeOf(w);
        for (const QString &fault : faults(studio, w))
            wrong << QStringLiteral("%1: %2").arg(info->name, fault);
        w->hide();
    }
    QVERIFY(opened >= 10);
    QCOMPARE(logged(wrong), 0);
}

// Stepping through the GFX sections by its arrows: the window keeps its size
// and the arrows their places under the pointer.
void TstStudioWindowScreen::gfxSectionsKeepTheWindowStill()
{
    QFETCH(QString, language);
    testsupport::StudioLanguage installed(language);
    testsupport::StudioWindow studio;
    QVERIFY(showMainWindow(studio));
    QWidget *gfx = openedToolWindow(studio, QStringLiteral("gfx"));
    QVERIFY(gfx);
    auto *next = gfx->findChild<QPushButton *>(QStringLiteral("gfxNextSection"));
    auto *previous = gfx->findChild<QPushButton *>(QStringLiteral("gfxPreviousSection"));
    auto *tabs = gfx->findChild<QTabWidget *>(QStringLiteral("gfxTabs"));
    QVERIFY(next && previous && tabs);
    QCoreApplication::processEvents();
    const QRect window = gfx->frameGeometry();
    const QPoint nextAt = next->mapToGlobal(QPoint(0, 0));
    const QPoint previousAt = previous->mapToGlobal(QPoint(0, 0));
    for (int i = 0; i < tabs->count(); ++i) {
        QTest::mouseClick(next, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QString section = tabs->tabText(tabs->currentIndex());
        QCOMPARE(gfx->frameGeometry(), window);
        QVERIFY2(next->mapToGlobal(QPoint(0, 0)) == nextAt, qPrintable(section));
        QVERIFY2(previous->mapToGlobal(QPoint(0, 0)) == previousAt, qPrintable(section));
    }
    QVERIFY(withinWorkArea(gfx));
}

// The empty clip library's hint, in the language shown, wraps within the
// library's list: every line stands inside it, none runs past its edge.
void TstStudioWindowScreen::playoutLibraryHintWhole()
{
    QFETCH(QString, language);
    testsupport::StudioLanguage installed(language);
    testsupport::StudioWindow studio;
    QVERIFY(showMainWindow(studio));
    QWidget *playout = openedToolWindow(studio, QStringLiteral("playout"));
    QVERIFY(playout);
    QCoreApplication::processEvents();
    int hints = 0;
    for (QListWidget *list : playout->findChildren<QListWidget *>()) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            if (item->flags() != Qt::NoItemFlags)
                continue;
            ++hints;
            if (language != QLatin1String("en"))
                QVERIFY2(!item->text().startsWith(QLatin1String("Add a folder")), qPrintable(item->text()));
            const QRect rect = list->visualItemRect(item);
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            const QRect text = list->fontMetrics().boundingRect(QRect(0, 0, rect.width() - 2 * margin, 10000),
                                                                Qt::TextWordWrap, item->text());
            QVERIFY2(rect.right() < list->viewport()->width(),
                     qPrintable(QStringLiteral("%1 px wide in %2").arg(rect.width()).arg(list->viewport()->width())));
            QVERIFY2(text.height() <= rect.height() && text.width() <= rect.width(),
                     qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                    .arg(text.width())
                                    .arg(text.height())
                                    .arg(rect.width())
                                    .arg(rect.height())));
        }
    }
    QCOMPARE(hints, 1);
}

void TstStudioWindowScreen::everyKeyReachable_data()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

// Every key and menu entry a window offers in English it offers in the
// other languages too: none is hidden for lack of room.
void TstStudioWindowScreen::everyKeyReachable()
{
    QFETCH(QString, language);
    const auto reached = [](const QString &code) {
        testsupport::StudioLanguage installed(code);
        testsupport::StudioWindow studio;
        if (!showMainWindow(studio))
            return QMap<QString, QMap<QString, int>>();
        QTest::qWait(1500); // the header fits itself once the window has settled
        return reachableKeys(studio);
    };
    const QMap<QString, QMap<QString, int>> english = reached(QStringLiteral("en"));
    const QMap<QString, QMap<QString, int>> other = reached(language);
    QVERIFY(english.size() >= 10);
    QStringList wrong;
    for (auto w = english.cbegin(); w != english.cend(); ++w) {
        const QMap<QString, int> there = other.value(w.key());
        for (auto k = w->cbegin(); k != w->cend(); ++k)
            if (there.value(k.key()) != k.value())
                wrong << QStringLiteral("%1: %2 (%3 in English, %4 here)")
                             .arg(w.key(), k.key())
                             .arg(k.value())
                             .arg(there.value(k.key()));
        for (auto k = there.cbegin(); k != there.cend(); ++k)
            if (!w->contains(k.key()))
                wrong << QStringLiteral("%1: %2 (only here)").arg(w.key(), k.key());
    }
    QCOMPARE(logged(wrong), 0);
}

void TstStudioWindowScreen::headerKeysReachableInEveryLiveState_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("state");
    const QList<std::pair<const char *, StreamEncoder::State>> states{
        {"off air", StreamEncoder::Idle}, {"connecting", StreamEncoder::Connecting}, {"live", StreamEncoder::Live}};
    for (const char *code : {"en", "ru", "hy"})
        for (const auto &[name, state] : states)
            QTest::addRow("%s %s", code, name) << QString::fromLatin1(code) << int(state);
}

// The header at 1280 px with the live key saying Go Live, Cancel or End
// Live: every header key English offers off air is there, whole and inside
// the window, or offered in the Parts menu.
void TstStudioWindowScreen::headerKeysReachableInEveryLiveState()
{
    QFETCH(QString, language);
    QFETCH(int, state);
    const auto headerKeys = [](const QString &code, StreamEncoder::State shown, QStringList *wrong) {
        testsupport::StudioLanguage installed(code);
        testsupport::StudioWindow studio;
        QMap<QString, int> keys;
        if (!showMainWindow(studio))
            return keys;
        QTest::qWait(1500); // the header fits itself once the window has settled
        studio.window->header()->showAirLamp(shown);
        QCoreApplication::processEvents();
        QWidget *header = studio.window->findChild<QWidget *>(QStringLiteral("header"));
        if (!header)
            return keys;
        addReachable(header, keys);
        if (wrong) {
            for (const testsupport::CutText &t : studio.cutTextsOf(header))
                *wrong << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
            const QRect inside = studio.window->rect();
            for (QPushButton *b : header->findChildren<QPushButton *>())
                if (b->isVisible() && !inside.contains(QRect(b->mapTo(studio.window.get(), QPoint(0, 0)), b->size())))
                    *wrong << QStringLiteral("%1 beyond the window").arg(testsupport::widgetPath(b));
        }
        return keys;
    };
    const QMap<QString, int> english = headerKeys(QStringLiteral("en"), StreamEncoder::Idle, nullptr);
    QVERIFY(english.size() >= 8);
    QStringList wrong;
    const QMap<QString, int> here = headerKeys(language, StreamEncoder::State(state), &wrong);
    for (auto k = english.cbegin(); k != english.cend(); ++k)
        if (here.value(k.key()) != k.value())
            wrong << QStringLiteral("%1 (%2 in English off air, %3 here)").arg(k.key()).arg(k.value()).arg(here.value(k.key()));
    QCOMPARE(logged(wrong), 0);
}

// The settings dialog as the studio opens it, with a few scenes to record:
// it stands within the work area and every page shows its keys whole, none
// below its foot out of reach.
void TstStudioWindowScreen::settingsDialogFits()
{
    QFETCH(QString, language);
    testsupport::StudioLanguage installed(language);
    testsupport::StudioWindow studio;
    QVERIFY(showMainWindow(studio));
    QList<Scene> scenes;
    for (int i = 1; i <= 6; ++i)
        scenes.append({i, QStringLiteral("Scene %1").arg(i), {}, {}});
    SettingsDialog dialog(BroadcastSettings{}, scenes, false, studio.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    qInfo().noquote() << placeOf(&dialog);
    auto *pages = dialog.findChild<QListWidget *>();
    QVERIFY(pages);
    QStringList wrong;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentRow(page);
        QCoreApplication::processEvents();
        for (const QString &fault : faults(studio, &dialog))
            wrong << QStringLiteral("%1: %2").arg(pages->item(page)->text(), fault);
    }
    wrong.removeDuplicates();
    QCOMPARE(logged(wrong), 0);
}

JORV_TEST_MAIN_ON_SCREEN(TstStudioWindowScreen, 1280, 775)
#include "tst_studiowindowscreen.moc"
