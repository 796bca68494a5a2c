// The transitions browser: filters and search, the choice, Apply and the
// drag payload, and the pictures drawn off the GUI thread.
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/effects/transitionkinds.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/effects/transitionsbrowser.h"
#include "editor/ui/effects/transitionspanel.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Runs the transitions panel against a store in a temporary folder and checks which tiles it
// lists, which one is current, and what Apply and a drag hand over. Browser wires store and panel
// together and finds the child widgets by object name; setFilter and setSearch then act as the
// user would. Expected lists are computed from the catalogue in its own order, so tile order is
// part of what is tested. Later tests pass in projects with a selection to check the clip chosen,
// the tooltip and the two pictures the tiles are drawn from.
struct Browser
{
    // Members are destroyed in reverse order: the panel goes first, then this reference to the
    // store, and the folder last. Keep the folder on top so that it outlives its users.
    TempDataDir dir;
    std::shared_ptr<MyTransitionsStore> mine = std::make_shared<MyTransitionsStore>();
    std::unique_ptr<TransitionsPanel> panel;

    Browser()
    {
        mine->setFile(dir.filePath(QStringLiteral("transitions.json")));
        panel = std::make_unique<TransitionsPanel>();
        panel->setMyTransitions(mine);
    }
    QComboBox *filters() const { return panel->findChild<QComboBox *>(QStringLiteral("transitionFilter")); }
    QLineEdit *search() const { return panel->findChild<QLineEdit *>(QStringLiteral("transitionSearch")); }
    TileList *tiles() const { return panel->findChild<TileList *>(QStringLiteral("transitionTiles")); }
    // Setting the index from code does not emit activated, which Qt reserves for a user's choice,
    // so it is emitted by hand. A filter that is not in the list fails the test, but QVERIFY2
    // returns from this helper alone and the caller runs on.
    void setFilter(const QString &data) const
    {
        const int at = filters()->findData(data);
        QVERIFY2(at >= 0, qPrintable(data));
        filters()->setCurrentIndex(at);
        emit filters()->activated(at);
    }
    // Words set from outside (the grab mode, a filter shown) filter as typed
    // ones do: typing changes the text the same way.
    void setSearch(const QString &words) const { search()->setText(words); }
};

// Gives an empty string when no entry belongs to a pack; the data function below checks for that
// before building its rows.
QString firstPack()
{
    for (const TransitionEntry &e : Transitions::catalogue()) {
        if (!e.pack.isEmpty())
            return e.pack;
    }
    return {};
}

// Keeps catalogue order, which matters because the lists are compared element by element.
QStringList idsWhere(const std::function<bool(const TransitionEntry &)> &keep)
{
    QStringList ids;
    for (const TransitionEntry &e : Transitions::catalogue()) {
        if (keep(e))
            ids.append(e.id);
    }
    return ids;
}

} // namespace

class TstTransitionsBrowser : public QObject
{
    Q_OBJECT

private slots:
    void filtersAndSearch_data();
    void filtersAndSearch();
    void emptyMineHasNoChoice();
    void framesOfApplyAndDrag_data();
    void framesOfApplyAndDrag();
    void selectionAndTooltip();
    void tilesAreDrawnVisibleFirstAndMatchTheRenderer();
    void picturesComeFromTheWorker();
    void filterShowsAPackEntry();
};

void TstTransitionsBrowser::filtersAndSearch_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("expected");
    const QString pack = firstPack();
    QVERIFY(!pack.isEmpty());
    const QString group = Transitions::catalogue().first().group;
    // "mine" is a placeholder: the saved entry's id is not known until the test has added it, and
    // it is swapped in there. The user's own entries come after the catalogue's.
    QTest::newRow("all: no pack, then mine")
        << "*"
        << "" << idsWhere([](const TransitionEntry &e) { return e.pack.isEmpty(); }) + QStringList{"mine"};
    QTest::newRow("a pack, exactly") << "pack:" + pack << ""
                                     << idsWhere([&](const TransitionEntry &e) { return e.pack == pack; });
    // The group test ignores packs, so entries of a pack with the same group belong in the list as
    // well.
    QTest::newRow("a group") << group << "" << idsWhere([&](const TransitionEntry &e) { return e.group == group; });
    // Under "*" without words pack entries are left out, but once there are words they are
    // searched too, by shown name or shown group.
    QTest::newRow("search reaches every pack, any case")
        << "*"
        << "DISSOLVE" << idsWhere([](const TransitionEntry &e) {
               return Transitions::shownName(e).contains(QStringLiteral("dissolve"), Qt::CaseInsensitive)
                   || Transitions::shownGroup(e).contains(QStringLiteral("dissolve"), Qt::CaseInsensitive);
           });
    // The words are not matched one by one; the whole text, space included, has to occur in a name
    // or group, and none has it.
    QTest::newRow("two words are one substring") << "*"
                                                 << "Dip brass" << QStringList{};
}

void TstTransitionsBrowser::filtersAndSearch()
{
    QFETCH(QString, filter);
    QFETCH(QString, words);
    QFETCH(QStringList, expected);
    Browser b;
    QVERIFY(b.mine->add(QStringLiteral("Mine"), Transitions::catalogue().first().transition));
    // Handed over again after the entry is added, so the test does not depend on the panel
    // noticing the addition by itself.
    b.panel->setMyTransitions(b.mine);
    const QString mineId = b.mine->entries().first().id;
    b.setFilter(filter);
    b.setSearch(words);
    QStringList want = expected;
    // The anchors limit the swap to a string that is exactly "mine"; an id merely containing those
    // letters stays as it is.
    want.replaceInStrings(QRegularExpression(QStringLiteral("^mine$")), mineId);
    QCOMPARE(b.panel->tileIds(), want);
    // The first tile listed becomes current. value(0) gives an empty string for an empty list,
    // which is the current id expected when nothing matches.
    QCOMPARE(b.panel->currentId(), want.value(0));
}

void TstTransitionsBrowser::emptyMineHasNoChoice()
{
    Browser b;
    b.setFilter(QStringLiteral("mine"));
    QVERIFY(b.panel->tileIds().isEmpty());
    QCOMPARE(b.panel->choiceText(), QStringLiteral("Choose a transition"));
    QVERIFY(!b.panel->applyButton()->isEnabled());
}

void TstTransitionsBrowser::framesOfApplyAndDrag_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("1.5 s at 30") << 30 << 1.5 << qint64(45);
    // 0.1 * 24 = 2.4 frames, rounded down to 2; 1.5 * 30 = 45 is exact.
    QTest::newRow("0.1 s at 24") << 24 << 0.1 << qint64(2);
    QTest::newRow("1 s at 25") << 25 << 1.0 << qint64(25);
}

void TstTransitionsBrowser::framesOfApplyAndDrag()
{
    QFETCH(int, fps);
    QFETCH(double, seconds);
    QFETCH(qint64, frames);
    Browser b;
    Project p;
    p.fps = fps;
    const int32_t clip = put(p, addFile(p, 500), V1, 0, 100);
    b.panel->setProject(p, {clip});
    b.panel->findChild<QDoubleSpinBox *>(QStringLiteral("transitionLength"))->setValue(seconds);
    // Asking for an entry by id also makes it the current one, which Apply and the drag below then
    // use.
    b.panel->filter(QStringLiteral("zoomIn-0-10"));
    QCOMPARE(b.panel->currentId(), QStringLiteral("zoomIn-0-10"));
    QSignalSpy applied(b.panel.get(), &TransitionsPanel::applyRequested);
    // Checked before the click, because clicking a disabled button does nothing and the failure
    // would show up later as a missing signal.
    QVERIFY(b.panel->applyButton()->isEnabled());
    b.panel->applyButton()->click();
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.last().at(0).toString(), QStringLiteral("zoomIn-0-10"));
    QCOMPARE(applied.last().at(1).toLongLong(), frames);
    // mimeData hands its object to the caller, here the unique_ptr. The payload is the id, a
    // newline and the length in frames, the same two values that Apply sends.
    std::unique_ptr<QMimeData> data(b.tiles()->mimeData({b.tiles()->currentItem()}));
    QCOMPARE(b.tiles()->mimeTypes(), QStringList{"application/x-jorv-transition"});
    QCOMPARE(data->data(QStringLiteral("application/x-jorv-transition")),
             QByteArray("zoomIn-0-10\n") + QByteArray::number(frames));
    // With no items there is nothing to drag, and the result is null.
    QVERIFY(!b.tiles()->mimeData({}));
}

void TstTransitionsBrowser::selectionAndTooltip()
{
    Browser b;
    Project p;
    const int32_t m = addFile(p, 500);
    const int32_t first = put(p, m, V1, 0, 50);
    const int32_t second = put(p, m, V2, 20, 50);
    const int32_t later = put(p, m, V1, 80, 50);
    const int32_t sound = put(p, m, A1, 0, 50);
    // No project has been set yet: Apply is disabled and its tooltip explains why, but an entry is
    // already chosen.
    QCOMPARE(b.panel->applyButton()->toolTip(),
             QStringLiteral("Shown on a sample. Select a clip on the timeline to see it on your own pictures."));
    QVERIFY(!b.panel->applyButton()->isEnabled());
    QVERIFY(!b.panel->choiceText().isEmpty());
    QVERIFY(b.panel->choiceText() != QLatin1String("Choose a transition"));

    b.panel->setProject(p, {sound});
    // A sound clip cannot take a transition here, so selecting it alone counts as no selection,
    // reported as 0.
    QCOMPARE(b.panel->selectedClip(), 0);
    b.panel->setProject(p, {later, second});
    // `second` is picked although it comes last in the selection; it starts at frame 20, `later`
    // at 80. It is the sole clip on V2, hence the tooltip about black.
    QCOMPARE(b.panel->selectedClip(), second);
    QCOMPARE(b.panel->applyButton()->toolTip(),
             QStringLiteral("The selected clip has nothing before it on its track: it will come in from black."));
    p.clip(later)->transition = Transitions::catalogue().first().transition;
    p.clip(later)->transition.length = 10;
    // The project was changed after it was last handed over, so it is passed again. The sound clip
    // in the selection is passed over although it starts first.
    b.panel->setProject(p, {later, sound});
    QCOMPARE(b.panel->selectedClip(), later);
    // `first` ends at frame 50 and `later` starts at 80, so the clip before need not touch the
    // selected one.
    QCOMPARE(b.panel->clipBefore(), first);
    QVERIFY(b.panel->applyButton()->toolTip().startsWith(QStringLiteral("Plays here on the selected clip")));
    QVERIFY(b.panel->applyButton()->toolTip().endsWith(
        QStringLiteral(" It replaces %1.").arg(Transitions::displayName(p.clip(later)->transition))));
}

void TstTransitionsBrowser::tilesAreDrawnVisibleFirstAndMatchTheRenderer()
{
    Browser b;
    b.panel->resize(500, 400);
    b.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.panel.get()));
    b.setFilter(QStringLiteral("*"));
    const int count = b.tiles()->count();
    QVERIFY(count > 50);
    // A rebuild draws a first handful; the rest follow turn by turn.
    QVERIFY(b.panel->pendingTiles() > 0);
    // Read straight after the filter change, before the event loop runs again, so these checks see
    // the state that the rebuild itself left.
    QVERIFY(b.panel->pendingTiles() < count);
    QListWidgetItem *first = b.tiles()->item(0);
    QVERIFY(!first->icon().isNull());
    // Spins the event loop until the remaining tiles are drawn; they would never be finished
    // without it.
    QTRY_COMPARE(b.panel->pendingTiles(), 0);
    const auto entry = Transitions::find(first->data(Qt::UserRole).toString());
    QVERIFY(entry);
    const QImage a = tileSized(samplePicture());
    const QImage bb = tileSized(sampleTransitionPicture());
    // No clip is selected, so the tiles are drawn from the sample pictures.
    QCOMPARE(b.panel->pictureA(), a);
    const QImage expected = tilePicture(entry->transition, a, bb, 0.45);
    // Both sides are converted to one format, because QImage treats images of different formats as
    // unequal even when they look the same.
    QCOMPARE(first->icon().pixmap(kTileSize).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TstTransitionsBrowser::picturesComeFromTheWorker()
{
    Browser b;
    std::atomic<int> offThread{0};
    std::atomic<int> calls{0};
    QThread *gui = QThread::currentThread();
    b.panel->setFrameFunction([&](const Project &copy, qint64 frame, QSize size) {
        ++calls;
        // Work is split in two: the outer call inspects the project copy at once, and the returned
        // function makes the picture later. Frame and size are captured by value, since the outer
        // call's parameters are gone by then, and the copy is reduced to a single flag.
        return std::function<QImage()>(
            [&, frame, size, hasTransition = std::any_of(copy.clips.begin(), copy.clips.end(), [](const Clip &c) {
                                 return c.transition.isSet();
                             })] {
                if (QThread::currentThread() != gui)
                    ++offThread;
                QImage img(size, QImage::Format_ARGB32_Premultiplied);
                // The selected clip's own transition is cleared in the copy.
                img.fill(hasTransition ? Qt::red : frame < 100 ? Qt::blue : Qt::green);
                return img;
            });
    });
    Project p;
    const int32_t m = addFile(p, 500);
    const int32_t after = put(p, m, V1, 100, 50);
    put(p, m, V1, 0, 100);
    p.clip(after)->transition = Transitions::catalogue().first().transition;
    p.clip(after)->transition.length = 10;
    b.panel->show();
    b.panel->setProject(p, {after});
    // One call for each picture, both made before setProject returns; the images themselves arrive
    // later.
    QCOMPARE(calls.load(), 2);
    // Waits for B alone; A must have arrived by then, as it is compared without waiting.
    QTRY_COMPARE(b.panel->pictureB().pixel(10, 10), QColor(Qt::green).rgba());
    QCOMPARE(b.panel->pictureA().pixel(10, 10), QColor(Qt::blue).rgba());
    QCOMPARE(b.panel->pictureA().size(), kTileSize);
    QCOMPARE(offThread.load(), 2);
    // Nothing before the clip: A is black.
    Project alone;
    const int32_t only = put(alone, addFile(alone, 500), V1, 100, 50);
    b.panel->setProject(alone, {only});
    // One more call, for B; the black A is made without asking the frame function.
    QCOMPARE(calls.load(), 3);
    QTRY_COMPARE(b.panel->pictureA().pixel(10, 10), QColor(Qt::black).rgba());
}

void TstTransitionsBrowser::filterShowsAPackEntry()
{
    Browser b;
    const QString pack = firstPack();
    // Takes the pack's last entry, because a rebuilt list makes its first one current; in a pack
    // of several, the first would pass even if the id were ignored.
    const QString id = idsWhere([&](const TransitionEntry &e) { return e.pack == pack; }).last();
    b.panel->filter(id);
    QCOMPARE(b.filters()->currentData().toString(), QStringLiteral("pack:") + pack);
    QCOMPARE(b.panel->currentId(), id);
    // An entry without a pack only becomes current when listed.
    b.panel->filter(Transitions::catalogue().first().id);
    // The pack filter is still active and does not list that entry, so the choice stays where it
    // was.
    QCOMPARE(b.panel->currentId(), id);
}

QTEST_MAIN(TstTransitionsBrowser)
#include "tst_transitionsbrowser.moc"
