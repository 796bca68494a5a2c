// The scripted commands of the third chained handler: the rundown's rows and
// tiles, the layout keys and their shapes, the quick keys, the layout and
// special-scenes menus, the modal dialogs and the end of the program.
#include "studio/scripted/uitestcommands.h"

#include "studio/engine/builtinstingers.h"
#include "studio/ui/control/quickkeysarea.h"
#include "studio/ui/graphics/layouteditor.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>

namespace {

using Group = UiTestCommands::Group;

constexpr int kMenuSubmenuMs = 400;
constexpr int kMenuPictureMs = 900;
constexpr int kSpecialMenuMs = 600;

// A Delete key press sent to the main window's own window, as the keyboard sends it.
void sendDelete(MainWindow &w, Qt::KeyboardModifiers modifiers)
{
    QWindow *window = w.windowHandle();
    if (!window)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, modifiers, QString(), false, 1);
    QCoreApplication::sendEvent(window, &press);
}

// Makes row current (none when out of the list) and gives the list the keyboard.
void focusRow(MainWindow &w, int row)
{
    QListWidget *list = w.rundown();
    list->setCurrentRow(row >= 0 && row < list->count() ? row : -1);
    list->setFocus(Qt::OtherFocusReason);
}

void air(MainWindow &w, const QString &value)
{
    w.sceneState()->cutToRow(uiNumber(value));
}

void addScene(MainWindow &w, const QString &value)
{
    w.sceneState()->addScene(value);
}

void sceneMove(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const int from = f.number(0);
    const int to = f.number(1);
    w.rundown()->model()->moveRow(QModelIndex(), from, QModelIndex(), from < to ? to + 1 : to);
}

void rundownGrid(MainWindow &w, const QString &value)
{
    w.rundownArea()->setRundownGrid(uiFlag(value));
}

void rundownDelete(MainWindow &w, const QString &value)
{
    const int n = UiFields(value).number(0);
    focusRow(w, n < 0 ? n + int(w.sceneState()->scenes().size()) : n);
    sendDelete(w, value.endsWith(QLatin1String(",shift")) ? Qt::ShiftModifier : Qt::NoModifier);
}

void rundownSelect(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const int a = f.number(0);
    const int b = f.number(1);
    focusRow(w, a);
    QListWidget *list = w.rundown();
    for (int row = std::min(a, b); row <= std::max(a, b); ++row)
        if (QListWidgetItem *item = list->item(row))
            item->setSelected(true);
    if (value.endsWith(QLatin1String(",del")))
        sendDelete(w, Qt::NoModifier);
}

void rundownPicture(MainWindow &w, const QString &value)
{
    saveUiWindowPicture(w.rundown(), value);
}

void rundownList(MainWindow &w, const QString &value)
{
    UiReport report(value);
    for (const Scene &scene : w.sceneState()->scenes()) {
        report << scene.name << " | page " << w.rundownArea()->sceneCategory(scene);
        report.end();
    }
}

void sceneRows(MainWindow &w, const QString &value)
{
    w.sceneKeys()->setSceneRows(uiFlag(value));
}

void tileCut(MainWindow &w, const QString &value)
{
    const QList<SceneThumbnail *> tiles = w.rundownArea()->sceneThumbnails();
    const int n = uiNumber(value);
    if (n < 1 || n > tiles.size())
        return;
    SceneThumbnail *tile = tiles[n - 1];
    const QPointF at = QRectF(tile->cutButtonRect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(tile, &press);
}

void layoutKey(MainWindow &w, const QString &value)
{
    w.videoLayouts()->setVideoLayout(std::clamp(uiNumber(value) - 1, 0, VideoLayoutsArea::kLayouts - 1), true);
}

void editShapes(MainWindow &w, const QString &value)
{
    const UiFields f(value, QLatin1Char('|'));
    w.videoLayouts()->openLayoutEditor(f.number(0) - 1);
    LayoutEditor *editor = w.videoLayouts()->layoutEditor();
    if (!editor)
        return;
    editor->setSceneCount(f.number(1));
    for (int i = 2; i < f.count(); ++i) {
        if (f.text(i) == QLatin1String("save")) {
            editor->save();
            continue;
        }
        const UiFields corner(f.text(i));
        if (corner.count() != 4)
            continue;
        const int frame = corner.number(0);
        editor->canvas()->setSelectedVideo(frame);
        editor->setCorner(frame, corner.number(1),
                          QPointF(std::clamp(corner.real(2), 0.0, 1.0), std::clamp(corner.real(3), 0.0, 1.0)));
    }
}

void shapesPicture(MainWindow &w, const QString &value)
{
    saveUiWindowPicture(w.videoLayouts()->layoutEditor(), value);
}

void stingerSheet(MainWindow &, const QString &value)
{
    static constexpr std::array<double, 7> kMoments{0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9};
    const QSize cell(320, 180);
    QImage sheet = uiDrawnCanvas(Qt::transparent, cell.width() * int(kMoments.size()), cell.height() * stingerCount());
    QPainter painter(&sheet);
    for (int row = 0; row < stingerCount(); ++row) {
        for (int column = 0; column < int(kMoments.size()); ++column) {
            const double progress = kMoments[size_t(column)];
            painter.save();
            painter.translate(column * cell.width(), row * cell.height());
            painter.setClipRect(QRect(QPoint(0, 0), cell));
            painter.fillRect(QRect(QPoint(0, 0), cell), progress < 0.5 ? QColor(40, 110, 200) : QColor(200, 60, 60));
            paintStinger(painter, cell, row, progress);
            painter.restore();
        }
    }
    painter.end();
    saveUiPicture(sheet, value);
}

void quickAdd(MainWindow &w, const QString &value)
{
    const UiFields f(value, QLatin1Char('|'));
    w.quickKeys()->assignQuickKey(f.number(0) - 1, f.text(1), f.rest(2));
}

void quickRun(MainWindow &w, const QString &value)
{
    QWidget *bar = w.quickKeys()->quickKeysWidget();
    if (!bar)
        return;
    const int n = uiNumber(value);
    for (QAbstractButton *key : bar->findChildren<QAbstractButton *>(QStringLiteral("quickKey")))
        if (key->property("slot").toInt() + 1 == n)
            key->click();
}

void replayButton(MainWindow &w, const QString &)
{
    for (QPushButton *button : w.findChildren<QPushButton *>())
        if (QString(button->text()).remove(QLatin1Char('&')) == MainWindow::tr("Replay")) {
            button->click();
            return;
        }
}

void studioMenu(MainWindow &w, const QString &value)
{
    QMenu *menu = w.workspace()->layoutMenu();
    auto *button = menu ? qobject_cast<QWidget *>(menu->parent()) : nullptr;
    if (!button)
        return;
    w.workspace()->showLayoutMenu();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    const QPointer<QMenu> kept(menu);
    const auto lastSubmenu = [kept]() -> QAction * {
        QAction *last = nullptr;
        for (QAction *a : kept->actions())
            if (a->menu())
                last = a;
        return last;
    };
    QTimer::singleShot(kMenuSubmenuMs, &w, [kept, lastSubmenu] {
        if (!kept)
            return;
        if (QAction *entry = lastSubmenu()) {
            kept->setActiveAction(entry);
            entry->menu()->popup(kept->mapToGlobal(kept->actionGeometry(entry).topRight()));
        }
    });
    QTimer::singleShot(kMenuPictureMs, &w, [kept, lastSubmenu, value] {
        if (!kept)
            return;
        saveUiWindowPicture(kept, value);
        if (QAction *entry = lastSubmenu())
            saveUiWindowPicture(entry->menu(), QString(value).replace(QLatin1String(".png"), QLatin1String("_sub.png")));
        kept->close();
    });
}

// The special scenes' menu of the rundown's button, with the button.
QMenu *specialScenes(MainWindow &w, QPushButton **button = nullptr)
{
    auto *special = w.findChild<QPushButton *>(QStringLiteral("specialScenes"));
    if (button)
        *button = special;
    if (!special)
        return nullptr;
    return special->menu() ? special->menu() : w.rundownArea()->specialScenesMenu();
}

void specialMenu(MainWindow &w, const QString &value)
{
    QPushButton *button = nullptr;
    QMenu *menu = specialScenes(w, &button);
    if (!menu)
        return;
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QTimer::singleShot(kSpecialMenuMs, &w, [kept = QPointer<QMenu>(menu), value] {
        if (!kept)
            return;
        saveUiWindowPicture(kept, value);
        kept->close();
    });
}

void specialGuest(MainWindow &w, const QString &)
{
    QMenu *menu = specialScenes(w);
    if (!menu)
        return;
    for (QAction *entry : menu->actions())
        if (entry->text().contains(QLatin1String("JORV Pelmo"))) {
            QTimer::singleShot(0, entry, &QAction::trigger);
            return;
        }
}

void askQuestion(MainWindow &w, const QString &)
{
    QMessageBox::question(&w, QCoreApplication::translate("UiTest", "Install the update?"),
                          QCoreApplication::translate("UiTest", "At least one scene is required."),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
}

void modalPicture(MainWindow &, const QString &value)
{
    saveUiWindowPicture(QApplication::activeModalWidget(), value);
}

void dialogYes(MainWindow &, const QString &)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto *yes = modal->findChild<QPushButton *>(QStringLiteral("deleteYes"))) {
        yes->click();
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        if (QAbstractButton *yes = box->button(QMessageBox::Yes))
            yes->click();
}

void quitStudio(MainWindow &w, const QString &)
{
    // A command waiting in a modal window gets its answer first; the window
    // it stands on closes once it has returned.
    if (UiTestFrame::nested())
        closeUiTestModalWindows();
    UiTestFrame::whenSettled([window = QPointer<MainWindow>(&w)] {
        if (window)
            window->close();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

} // namespace

void addUiTestRundownCommands(UiTestCommands &table)
{
    const auto add = [&table](const char *name, UiTestCommands::Run run) {
        table.add(Group::Chained3, QString::fromLatin1(name), std::move(run));
    };
    add("air=", air);
    add("addscene=", addScene);
    add("scenemove=", sceneMove);
    add("rundowngrid=", rundownGrid);
    add("rundowndel=", rundownDelete);
    add("rundownsel=", rundownSelect);
    add("rundownpic=", rundownPicture);
    add("rundownlist=", rundownList);
    add("scenerows=", sceneRows);
    add("tilecut=", tileCut);
    add("layoutkey=", layoutKey);
    add("shapes=", editShapes);
    add("shapespic=", shapesPicture);
    add("stingerpic=", stingerSheet);
    add("quickadd=", quickAdd);
    add("quickrun=", quickRun);
    add("replaybutton", replayButton);
    add("studiomenu=", studioMenu);
    add("specialmenu=", specialMenu);
    add("specialguest", specialGuest);
    add("asktest", askQuestion);
    add("modalpic=", modalPicture);
    add("dialogyes", dialogYes);
    add("quit", quitStudio);
}
