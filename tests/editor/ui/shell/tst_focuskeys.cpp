// Keys go where the focus is: in a panel, Delete, the arrows, Enter and
// Ctrl+C/V act on its own items or on nothing, never on the timeline; one's
// own transitions are renamed and deleted from their cards; the window's keys
// reach it from beside its dialogs, the render queue's over the Export dialog.
#include "tests/editor/ui/windowfixture.h"

#include "editor/effects/mytransitions.h"
#include "editor/export/renderqueuewindow.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/export/exportarea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QTest>

using namespace editor;

namespace {

struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Key kItemKeys[] = {{Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
                         {Qt::Key_Left, Qt::NoModifier},   {Qt::Key_Right, Qt::NoModifier},
                         {Qt::Key_Up, Qt::NoModifier},     {Qt::Key_Down, Qt::NoModifier},
                         {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_C, Qt::ControlModifier},
                         {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Left, Qt::ControlModifier},
                         {Qt::Key_Right, Qt::ControlModifier}};

// Two clips, the first selected, the playhead inside it.
void layOut(WindowFixture &f)
{
    Project p;
    const int32_t m = testsupport::addFile(p, 400);
    const int32_t first = testsupport::put(p, m, testsupport::V1, 0, 100);
    testsupport::put(p, m, testsupport::V1, 100, 100, 100);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().panels()->timeline()->setSelection({first});
    f.w().panels()->timeline()->setPlayhead(40, false);
}

QWidget *focusIn(QDockWidget *dock)
{
    dock->show();
    dock->raise();
    // The panel's first list, table or tree on show, else its first widget that takes the focus.
    QWidget *target = nullptr;
    for (QAbstractItemView *view : dock->widget()->findChildren<QAbstractItemView *>())
        if (!target && view->isVisible() && view->focusPolicy() != Qt::NoFocus)
            target = view;
    for (QWidget *w : dock->widget()->findChildren<QWidget *>())
        if (!target && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            target = w;
    if (!target)
        target = dock->widget();
    target->setFocus(Qt::OtherFocusReason);
    return target;
}

bool waitForFocus(QWidget *target)
{
    QApplication::setActiveWindow(target->window());
    return QTest::qWaitFor([target] { return target->hasFocus(); }, 5000);
}

} // namespace

class TstFocusKeys : public QObject
{
    Q_OBJECT
private slots:
    void panelKeysLeaveTheTimeline_data();
    void panelKeysLeaveTheTimeline();
    void myTransitionsAreRenamedAndDeleted();
    void windowKeysBesideDialogs();
};

void TstFocusKeys::panelKeysLeaveTheTimeline_data()
{
    QTest::addColumn<QString>("dock");
    for (const char *dock : {"media", "transitions", "effects", "presets", "inspector", "rundown", "review"})
        QTest::newRow(dock) << QString::fromLatin1(dock);
}

void TstFocusKeys::panelKeysLeaveTheTimeline()
{
    QFETCH(QString, dock);
    WindowFixture f;
    f.w().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.w()));
    layOut(f);
    const Project before = f.w().undoArea()->project();
    const QSet<int32_t> selected = f.w().panels()->timeline()->selection();
    QDockWidget *panel = f.w().layoutsArea()->dock(dock);
    QVERIFY(panel);
    QWidget *target = focusIn(panel);
    QVERIFY2(waitForFocus(target), qPrintable(dock));
    for (const Key &k : kItemKeys) {
        if (QApplication::activeModalWidget())
            break;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target, k.key, k.modifiers);
        const QString what = QStringLiteral("%1 after %2").arg(dock, QKeySequence(k.key | k.modifiers).toString());
        QVERIFY2(f.w().undoArea()->project().clips == before.clips, qPrintable(what));
        QVERIFY2(f.w().panels()->timeline()->playhead() == 40, qPrintable(what));
        QVERIFY2(f.w().panels()->timeline()->selection() == selected, qPrintable(what));
    }

    // On the timeline the same keys are the window's: Delete takes the selected clip.
    TimelineWidget *timeline = f.w().panels()->timeline();
    timeline->setFocus(Qt::OtherFocusReason);
    QVERIFY(waitForFocus(timeline));
    f.w().panels()->timeline()->setSelection(selected);
    // Ctrl+Right and Ctrl+Left move between the edits, as in other editors.
    QTest::keyClick(timeline, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(timeline->playhead(), 100);
    QTest::keyClick(timeline, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(timeline->playhead(), 0);
    QTest::keyClick(timeline, Qt::Key_Delete);
    QCOMPARE(f.w().undoArea()->project().clips.size(), before.clips.size() - 1);
}

void TstFocusKeys::myTransitionsAreRenamedAndDeleted()
{
    WindowFixture f;
    auto store = std::make_shared<MyTransitionsStore>();
    const QString file = f.dir.filePath(QStringLiteral("my-transitions.json"));
    store->setFile(file);
    Transition t;
    t.kind = QStringLiteral("dissolve");
    t.length = 25;
    QVERIFY(store->add(QStringLiteral("Soft"), t));
    QVERIFY(store->add(QStringLiteral("Hard"), t));
    f.context->setMyTransitions(store);
    f.open();
    f.w().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.w()));
    layOut(f);
    const Project before = f.w().undoArea()->project();

    QDockWidget *dock = f.w().layoutsArea()->dock(QStringLiteral("transitions"));
    QVERIFY(dock);
    auto *filter = dock->findChild<QComboBox *>(QStringLiteral("transitionFilter"));
    QVERIFY(filter);
    filter->setCurrentIndex(filter->findData(QStringLiteral("mine")));
    emit filter->activated(filter->currentIndex());
    auto *tiles = dock->findChild<QListWidget *>(QStringLiteral("transitionTiles"));
    QVERIFY(tiles);
    QCOMPARE(tiles->count(), 2);
    tiles->setCurrentRow(0);
    QWidget *target = focusIn(dock);
    QCOMPARE(target, static_cast<QWidget *>(tiles));
    QVERIFY(waitForFocus(tiles));

    // What the file holds, read as the next start reads it.
    const auto names = [&file] {
        MyTransitionsStore read;
        read.setFile(file);
        QStringList out;
        for (const TransitionEntry &e : read.entries())
            out.append(e.name);
        return out;
    };
    f.textAnswers = {QStringLiteral("Slow dissolve")};
    QTest::keyClick(tiles, Qt::Key_F2);
    QCOMPARE(names(), QStringList({QStringLiteral("Slow dissolve"), QStringLiteral("Hard")}));

    tiles->setCurrentRow(1);
    f.answers = {int(QMessageBox::Yes)};
    QTest::keyClick(tiles, Qt::Key_Delete);
    QCOMPARE(f.asked.size(), 1);
    QVERIFY2(f.asked.last().text.contains(QLatin1String("Hard")), qPrintable(f.asked.last().text));
    QCOMPARE(names(), QStringList({QStringLiteral("Slow dissolve")}));
    QCOMPARE(tiles->count(), 1);
    // The timeline's selected clip is where it was.
    QVERIFY(f.w().undoArea()->project().clips == before.clips);
}

void TstFocusKeys::windowKeysBesideDialogs()
{
    WindowFixture f;
    f.w().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.w()));
    layOut(f);
    // Over the Export dialog, modal to the window, the render queue's key opens the queue.
    f.w().exportArea()->openRenderDialog(QString());
    QWidget *exportDialog = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (exportDialog = QApplication::activeModalWidget()) != nullptr; }, 5000));
    QApplication::setActiveWindow(exportDialog);
    QVERIFY(QTest::qWaitForWindowActive(exportDialog));
    QVERIFY(!f.w().exportArea()->renderQueueWindow() || !f.w().exportArea()->renderQueueWindow()->isVisible());
    QWidget *inDialog = QApplication::focusWidget() ? QApplication::focusWidget() : exportDialog;
    QTest::keyClick(inDialog, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(f.w().exportArea()->renderQueueWindow());
    QVERIFY(QTest::qWaitFor([&] { return f.w().exportArea()->renderQueueWindow()->isVisible(); }, 5000));
    // Other window keys stay out of a modal dialog: the magnet is as it was.
    const bool magnetic = f.w().isMagnetic();
    QTest::keyClick(inDialog, Qt::Key_S);
    QCOMPARE(f.w().isMagnetic(), magnetic);
    exportDialog->close();
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));

    // Beside the render queue, a window of its own, the window's keys act:
    // Ctrl+K cuts at the playhead.
    QWidget *queue = f.w().exportArea()->renderQueueWindow();
    QVERIFY(queue && queue->isVisible());
    QApplication::setActiveWindow(queue);
    QVERIFY(QTest::qWaitForWindowActive(queue));
    const qsizetype before = f.w().undoArea()->project().clips.size();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : queue, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(f.w().undoArea()->project().clips.size(), before + 1);
    // Its own list keeps Delete: the timeline's selected clip stays.
    const qsizetype clips = f.w().undoArea()->project().clips.size();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : queue, Qt::Key_Delete);
    QCOMPARE(f.w().undoArea()->project().clips.size(), clips);
}

QTEST_MAIN(TstFocusKeys)
#include "tst_focuskeys.moc"
