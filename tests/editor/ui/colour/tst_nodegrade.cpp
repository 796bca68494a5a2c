// The node grade editor and the colour-nodes panel: the run rules of adding,
// removing and moving nodes, the controls, edits that read the clip's chain
// first (so panel edits and undos survive a window's next commit), the
// panel's rebuild rules and its picture from a worker, and the window's
// "nodeGrade" command.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/colour/colournodespanel.h"
#include "editor/ui/colour/nodegradedialog.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QThread>

using namespace editor;
using namespace testsupport;

namespace {

// The window's side: the current project, its undo list and the texts committed.
struct Store
{
    Project current;
    QList<Project> undone;
    QStringList texts;

    // Hands out the project as it is at the time of the call, so an editor that asks again sees
    // commits and undos made by others.
    NodeGradeEditor::ProjectGetter getter()
    {
        return [this] { return current; };
    }
    // Keeps the old project before replacing it, which gives one undo step and one text for each
    // commit.
    NodeGradeEditor::CommitEdit commit()
    {
        return [this](const Project &p, const QString &what) {
            undone.append(current);
            current = p;
            texts.append(what);
        };
    }
    // Needs at least one earlier commit. The texts are left as they are, so they count commits
    // made and not the steps still on the list. No editor is told of the change.
    void undo() { current = undone.takeLast(); }
};

// Builds a chain whose parallel flags follow from the bars. "a|bc" gives a and b not parallel and
// c parallel, since c follows b with no bar between. Names are one letter each.
QList<ColourNode> chainOf(const QString &names)
{
    // "a|bc" : runs separated by '|', letters are nodes.
    QList<ColourNode> nodes;
    // Starts true so that the first letter opens a run without needing a bar before it.
    bool runStart = true;
    for (QChar ch : names) {
        if (ch == QLatin1Char('|')) {
            runStart = true;
            continue;
        }
        ColourNode n;
        n.name = ch;
        n.parallel = !runStart;
        nodes.append(n);
        runStart = false;
    }
    return nodes;
}

// Turns a chain back into the notation of chainOf, so that a whole expected order fits in one
// string. Nodes without a name, as the editor adds them, are written "*". The first node gets no
// bar whatever its flag says.
QString shape(const QList<ColourNode> &nodes)
{
    QString s;
    for (int i = 0; i < nodes.size(); ++i) {
        if (i > 0 && !nodes.at(i).parallel)
            s += QLatin1Char('|');
        s += nodes.at(i).name.isEmpty() ? QStringLiteral("*") : nodes.at(i).name;
    }
    return s;
}

// Makes a project with a single clip and writes the clip's id through the pointer. An empty chain
// is not written, so the clip then keeps the nodes value it was created with.
Project oneClip(int32_t *id, const QList<ColourNode> &nodes = {})
{
    Project p;
    *id = put(p, addFile(p, 500), V1, 10, 50);
    if (!nodes.isEmpty())
        p.clip(*id)->fx->nodes = writeNodeChain(nodes);
    return p;
}

// Decodes the chain from the clip itself, so the tests see what was stored and not an editor's own
// copy. The clip must exist in the project.
QList<ColourNode> chainIn(const Project &p, int32_t id)
{
    return readNodeChain(p.clip(id)->fx->nodes);
}

} // namespace

class TstNodeGrade : public QObject
{
    Q_OBJECT

private slots:
    void edits_data();
    void edits();
    void controls();
    void editsReadTheChainFirst();
    void panelRebuilds();
    void panelPictureFromAWorker();
    void windowCommand();
};

// A select of -1 keeps the editor's first choice, and an empty what means that no commit may be
// made. The texts in start and after use the notation of chainOf.
void TstNodeGrade::edits_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("select");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("what");
    QTest::newRow("parallel on an empty chain is serial") << "" << -1 << "addParallel"
                                                          << "*" << 0 << "Add parallel colour node";
    // The chosen node is b at index 1, whose run ends with c at 2. A serial node goes after the
    // whole run, at 3, since at 2 it would cut c off from b.
    QTest::newRow("serial after the whole run") << "a|bc" << 1 << "add"
                                                << "a|bc|*" << 3 << "Add colour node";
    // A parallel node joins the run of the chosen one, so it can go straight after b at index 2
    // and c stays in the run.
    QTest::newRow("parallel right after the chosen") << "a|bc" << 1 << "addParallel"
                                                     << "a|b*c" << 2 << "Add parallel colour node";
    // Here c is flagged parallel to b. With b gone the flag has to be cleared, or c would join a's
    // run and the result would read "ac".
    QTest::newRow("remove a run's first: the next starts a run") << "a|bc" << 1 << "remove"
                                                                 << "a|c" << 1 << "Remove colour node";
    QTest::newRow("remove the last node") << "a" << 0 << "remove"
                                          << "" << -1 << "Remove colour node";
    // Moving left puts c before the run at the target, as a run of its own. The old first node a
    // has to open a run too, or it would become parallel to c.
    QTest::newRow("move a parallel node before the first run") << "a|bc" << 2 << "move 2 0"
                                                               << "c|a|b" << 0 << "Move colour node";
    // The target index 1 is b, but going right means landing after the whole run, so a ends at
    // index 2 and the selection follows it there. The space in the expected text is removed before
    // comparing.
    QTest::newRow("move never splits a run") << "a|bc" << 0 << "move 0 1"
                                             << "b c|a" << 2 << "Move colour node";
    // A move that changes nothing must not leave an undo step behind.
    QTest::newRow("move onto itself") << "a|bc" << 0 << "move 1 1"
                                      << "a|bc" << 0 << "";
    // A target past the end is ignored and not clamped: the chain, the selection and the commit
    // list stay as they were.
    QTest::newRow("move outside the list") << "a|bc" << 0 << "move 0 7"
                                           << "a|bc" << 0 << "";
    // The toggled node is index 1 while index 0 is chosen, and the choice must stay at 0.
    QTest::newRow("toggle off") << "a|b" << 0 << "toggle 1"
                                << "a|b" << 0 << "Colour node off";
    QTest::newRow("reset keeps name and run") << "a|bc" << 2 << "reset"
                                              << "a|bc" << 2 << "Reset colour node";
}

// Runs one edit on a fresh editor and compares the result in three places: the stored clip, the
// editor's nodes and the canvas.
void TstNodeGrade::edits()
{
    QFETCH(QString, start);
    QFETCH(int, select);
    QFETCH(QString, edit);
    QFETCH(QString, after);
    QFETCH(int, selected);
    QFETCH(QString, what);
    after.replace(QLatin1Char(' '), QString());
    int32_t id = 0;
    Store s;
    QList<ColourNode> nodes = chainOf(start);
    // These are known starting values, so a toggle shows as on turning false and a reset as
    // exposure falling from 0.5 to 0.
    for (ColourNode &n : nodes) {
        n.on = true;
        n.exposure = 0.5;
    }
    s.current = oneClip(&id, nodes);
    NodeGradeEditor e(s.getter(), s.commit(), id, QImage());
    // On opening, the first node is chosen, or -1 if the chain is empty.
    QCOMPARE(e.selected(), nodes.isEmpty() ? -1 : 0);
    if (select >= 0)
        e.selectNode(select);
    // The edit is a small command: "move 2 0" splits into a name, a from index and a to index.
    // Splitting gives at least one word, so words[0] can be read.
    const QStringList words = edit.split(QLatin1Char(' '));
    if (words[0] == QLatin1String("add"))
        e.addNode(false);
    else if (words[0] == QLatin1String("addParallel"))
        e.addNode(true);
    else if (words[0] == QLatin1String("remove"))
        e.removeNode();
    else if (words[0] == QLatin1String("reset"))
        e.resetNode();
    else if (words[0] == QLatin1String("move"))
        e.moveNode(words[1].toInt(), words[2].toInt());
    else if (words[0] == QLatin1String("toggle"))
        e.toggleNode(words[1].toInt());
    // The whole list is compared, so an edit that commits twice fails as well as one that does not
    // commit.
    QCOMPARE(s.texts, what.isEmpty() ? QStringList() : QStringList{what});
    const QList<ColourNode> stored = chainIn(s.current, id);
    QCOMPARE(shape(stored), after);
    QCOMPARE(shape(e.nodes()), after);
    QCOMPARE(e.selected(), selected);
    QCOMPARE(shape(e.canvas()->nodes()), after);
    if (words[0] == QLatin1String("toggle"))
        QVERIFY(!stored.at(1).on && stored.at(0).on);
    // Only the chosen node at index 2 is reset. Its run partner at index 1 keeps 0.5.
    if (words[0] == QLatin1String("reset")) {
        QCOMPARE(stored.at(2).exposure, 0.0);
        QCOMPARE(stored.at(1).exposure, 0.5);
    }
    // When the last node is removed, the clip's nodes value itself must be empty, and not an
    // encoded list with no entries.
    if (stored.isEmpty() && !what.isEmpty())
        QVERIFY(s.current.clip(id)->fx->nodes.isEmpty());
}

void TstNodeGrade::controls()
{
    int32_t id = 0;
    Store s;
    QList<ColourNode> nodes = chainOf(QStringLiteral("a"));
    // This value is more than the slider shows. The slider reads 400 while the stored exposure
    // stays 10 with no commit, so filling the controls must not write their values back.
    nodes[0].exposure = 10;
    s.current = oneClip(&id, nodes);
    NodeGradeEditor e(s.getter(), s.commit(), id, QImage());
    auto *exposure = e.findChild<QSlider *>(QStringLiteral("node_exposure"));
    QCOMPARE(exposure->value(), 400);
    QCOMPARE(exposure->parentWidget()->findChildren<QLabel *>().size() > 0, true);
    QVERIFY(s.texts.isEmpty());
    QCOMPARE(chainIn(s.current, id).at(0).exposure, 10.0);
    // The hue control depends on the qualifier checkbox and stays disabled until that is ticked
    // further down.
    QVERIFY(!e.findChild<QSlider *>(QStringLiteral("node_keyHue"))->isEnabled());
    // A slider edits the chosen node; the older setValue name does too.
    e.findChild<QSlider *>(QStringLiteral("node_lift"))->setValue(-25);
    // Slider units differ by value: -25 on lift is stored as -0.25, while saturation below is
    // stored as the same -100.
    QCOMPARE(chainIn(s.current, id).at(0).lift, -0.25);
    e.setValue(QStringLiteral("saturation"), -100);
    QCOMPARE(chainIn(s.current, id).at(0).saturation, -100.0);
    QCOMPARE(e.findChild<QSlider *>(QStringLiteral("node_saturation"))->value(), -100);
    QCOMPARE(s.texts, (QStringList{"Colour node", "Colour node"}));
    // An unknown value name is ignored and makes no commit.
    e.setNodeValue(QStringLiteral("nothing"), 3);
    QCOMPARE(s.texts.size(), 2);
    e.findChild<QCheckBox *>(QStringLiteral("nodeKey"))->setChecked(true);
    QCOMPARE(s.texts.last(), QStringLiteral("Colour node qualifier on"));
    QVERIFY(e.findChild<QSlider *>(QStringLiteral("node_keyHue"))->isEnabled());
    // No node chosen: the controls are off and edits do nothing.
    e.removeNode();
    QCOMPARE(e.selected(), -1);
    QVERIFY(!e.findChild<QSlider *>(QStringLiteral("node_exposure"))->parentWidget()->isEnabled());
    // Taken after the removal, which is a commit itself, so the checks below count only what
    // follows.
    const int count = int(s.texts.size());
    e.setNodeValue(QStringLiteral("gain"), 2);
    e.resetNode();
    QCOMPARE(s.texts.size(), count);
    // A commit for a clip that is gone does nothing.
    e.addNode(false);
    // Takes the clip away behind the editor's back. The final count is one higher because of
    // addNode alone, so the value set afterwards added nothing.
    s.current.clips.clear();
    e.setNodeValue(QStringLiteral("gain"), 2);
    QCOMPARE(s.texts.size(), count + 1);
}

// Two editors work on one clip without being told of each other's commits. Each edit has to start
// from the chain in the store, or the later one would overwrite the earlier with its own older
// copy.
void TstNodeGrade::editsReadTheChainFirst()
{
    int32_t id = 0;
    Store s;
    s.current = oneClip(&id);
    NodeGradeEditor window(s.getter(), s.commit(), id, QImage());
    ColourNodesPanel panel(s.getter(), s.commit(), nullptr);
    panel.show();
    window.addNode(false);
    panel.setProject(s.current, {id});
    NodeGradeEditor *embedded = panel.editor();
    QVERIFY(embedded);
    QCOMPARE(embedded->nodes().size(), 1);
    embedded->setNodeValue(QStringLiteral("saturation"), -50); // in the panel
    // The window's own copy was made before the saturation changed. The chain checked below has
    // -50 and 20 together, which needs a fresh read before this commit.
    window.setNodeValue(QStringLiteral("contrast"), 20);       // then in the window
    QList<ColourNode> chain = chainIn(s.current, id);
    QCOMPARE(chain.size(), 1);
    QCOMPARE(chain.at(0).saturation, -50.0);
    QCOMPARE(chain.at(0).contrast, 20.0);
    // Only the store goes back here and neither editor is notified. The next gain edit must
    // therefore bring back saturation -50 but not contrast 20.
    s.undo(); // the contrast goes
    window.setNodeValue(QStringLiteral("gain"), 1.5);
    chain = chainIn(s.current, id);
    QCOMPARE(chain.at(0).saturation, -50.0);
    QCOMPARE(chain.at(0).contrast, 0.0);
    QCOMPARE(chain.at(0).gain, 1.5);
    // A window the panel opened takes changes made elsewhere at once.
    NodeGradeEditor *opened = panel.openEditorWindow(id, nullptr);
    embedded = panel.editor();
    embedded->addNode(true);
    // The panel passes the new project on to the window it opened, so that window's node list and
    // canvas are both up to date without an edit of their own.
    panel.setProject(s.current, {id});
    QCOMPARE(shape(opened->nodes()), QStringLiteral("**"));
    QCOMPARE(shape(opened->canvas()->nodes()), QStringLiteral("**"));
    opened->close();
}

// Follows one panel through selections, its own commits, an undo and being hidden, and checks when
// the embedded editor is kept and when it is replaced.
void TstNodeGrade::panelRebuilds()
{
    Store s;
    Project p;
    const int32_t m = addFile(p, 500);
    // The clip at 40 is created before the one at 10, so picking the first one created would give
    // the wrong answer below.
    const int32_t late = put(p, m, V1, 40, 20);
    const int32_t early = put(p, m, V2, 10, 20);
    const int32_t sound = put(p, addFile(p, 500, false, true), A1, 0, 20);
    s.current = p;
    ColourNodesPanel panel(s.getter(), s.commit(), nullptr);
    // Looks for a label without a name, so it has to run before an embedded editor exists and
    // brings labels of its own.
    auto *hint = panel.findChild<QLabel *>();
    panel.show();
    // A selection with sound alone leaves the panel without a clip: id 0, the hint shown and no
    // editor.
    panel.setProject(s.current, {sound});
    QCOMPARE(panel.clipId(), 0);
    QVERIFY(hint->isVisible());
    QVERIFY(!panel.editor());
    panel.setProject(s.current, {late, early, sound});
    QCOMPARE(panel.clipId(), early);
    QVERIFY(!hint->isVisible());
    // A QPointer turns null when its object is destroyed, which is how the test later tells a
    // rebuilt editor from a kept one.
    QPointer<NodeGradeEditor> e = panel.editor();
    QCOMPARE(e->objectName(), QStringLiteral("colourNodesEditor"));
    QVERIFY(!e->isWindow());
    e->addNode(false);
    e->addNode(false);
    e->selectNode(1);
    // The project now holds what the editor has just committed. A rebuild here would lose the
    // choice of node 1 during the user's own edits.
    panel.setProject(s.current, {early}); // its own commit: left alone
    QCOMPARE(panel.editor(), e.data());
    QCOMPARE(e->selected(), 1);
    s.undo();
    // The undo leaves one node in the project while the editor still has two. The old editor is
    // already destroyed when setProject returns, as the check below does not wait.
    panel.setProject(s.current, {early}); // an undo: rebuilt, first node chosen
    QVERIFY(!e);
    QCOMPARE(panel.editor()->nodes().size(), 1);
    QCOMPARE(panel.editor()->selected(), 0);
    // Hidden, the panel rebuilds only when shown again.
    panel.hide();
    // While hidden, the panel notes that a rebuild is due but keeps the editor of the earlier clip
    // until it is shown.
    panel.setProject(s.current, {late});
    QVERIFY(panel.isRebuildPending());
    QCOMPARE(panel.editor()->clipId(), early);
    panel.show();
    QVERIFY(!panel.isRebuildPending());
    QCOMPARE(panel.editor()->clipId(), late);
}

// The panel asks for a job by clip id and runs that job away from the GUI thread. The picture then
// reaches the canvas through the event loop.
void TstNodeGrade::panelPictureFromAWorker()
{
    int32_t id = 0;
    Store s;
    s.current = oneClip(&id, chainOf(QStringLiteral("a")));
    QThread *gui = QThread::currentThread();
    QThread *ranOn = nullptr;
    ColourNodesPanel panel(s.getter(), s.commit(), [&](int clip) -> std::function<QImage()> {
        // Runs on the worker, so the clip number and the id are captured by value. The reference
        // to ranOn is read only after the picture has arrived.
        return [&ranOn, clip, id] {
            ranOn = QThread::currentThread();
            QImage picture(160, 90, QImage::Format_RGB32);
            picture.fill(clip == id ? qRgb(200, 100, 50) : qRgb(0, 0, 0));
            return picture;
        };
    });
    panel.show();
    panel.setProject(s.current, {id});
    NodeCanvas *canvas = panel.editor()->canvas();
    // No event has been handled since setProject, so the picture cannot be there yet.
    QVERIFY(canvas->picture().isNull());
    QTRY_VERIFY(!canvas->picture().isNull());
    QVERIFY(ranOn && ranOn != gui);
    QTRY_VERIFY(canvas->thumbnailsReady());
    QCOMPARE(canvas->thumbnails().size(), 1);
    // A node with default values leaves the colour unchanged. Black here would mean that the job
    // was asked for with another clip's id.
    QCOMPARE(QColor(canvas->thumbnails().at(0).pixel(5, 5)), QColor(200, 100, 50));
}

// Goes through the real window: its tools open the editor, and the editor's commits must land in
// the window's undo history.
void TstNodeGrade::windowCommand()
{
    WindowFixture f;
    Project p;
    const int32_t id = put(p, addFile(p, 500), V1, 0, 100);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().tools()->openClipTool(QStringLiteral("nodeGrade"), id);
    // The search is by object name, and the panel's embedded editor is called "colourNodesEditor",
    // so it is not counted here.
    QList<NodeGradeEditor *> open = f.w().findChildren<NodeGradeEditor *>(QStringLiteral("nodeGrade"));
    QCOMPARE(open.size(), 1);
    QVERIFY(open.first()->isWindow());
    QCOMPARE(open.first()->windowTitle(), QStringLiteral("Node colour grading"));
    QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{id});
    // Counted after the clip was placed, so the check below sees the node edit alone as one step.
    const int steps = f.w().undoArea()->history().undoCount();
    open.first()->addNode(false);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    QCOMPARE(chainIn(f.w().undoArea()->project(), id).size(), 1);
    // Opening it again first closes the open one.
    QPointer<NodeGradeEditor> first = open.first();
    f.w().tools()->openClipTool(QStringLiteral("nodeGrade"), id);
    // Deletion of a closed window may wait for the event loop, so this check retries where a plain
    // one could run too early.
    QTRY_VERIFY(!first);
    open = f.w().findChildren<NodeGradeEditor *>(QStringLiteral("nodeGrade"));
    QCOMPARE(open.size(), 1);
    // The new editor starts with one node because it reads the chain the first one committed.
    QCOMPARE(open.first()->nodes().size(), 1);
}

QTEST_MAIN(TstNodeGrade)
#include "tst_nodegrade.moc"
