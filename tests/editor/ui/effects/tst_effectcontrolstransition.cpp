// The transition rows of the effect controls: the style list, its matching
// of the clip's transition, the length box and the dialog.
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/effects/transitionkinds.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/shell/undohistory.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Each test drives a real EffectControls panel through this fixture, which puts one clip on V1 and
// gives the panel its own My transitions file in a temporary directory. A test edits project,
// pushes it in with show(), works the widgets found by object name, then reads the result from the
// panel's copy with shown() and counts the changed signals in edits. Members are destroyed in
// reverse order, so the spy goes before the panel it watches, and the directory outlives
// everything that keeps files in it.
struct Rows
{
    TempDataDir dir;
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    std::shared_ptr<MyTransitionsStore> mine = std::make_shared<MyTransitionsStore>();
    std::unique_ptr<EffectControls> panel;
    std::unique_ptr<QSignalSpy> edits;
    // The test's own copy: edits made in the panel do not reach it, so calling show() again puts
    // the clip back as the test last set it.
    Project project;
    int32_t clip = 0;

    // The store gets its file and the context gets both stores before the panel sees the context,
    // so the panel starts with an empty My transitions. The clip starts at frame 10 and lasts
    // length frames; at the default 25 fps, 100 frames are 4 seconds.
    explicit Rows(int64_t length, int fps = 25)
    {
        mine->setFile(dir.filePath(QStringLiteral("transitions.json")));
        context->setMyTransitions(mine);
        context->setMyEffects(MyEffects::at(dir.subdir(QStringLiteral("effects"))));
        panel = std::make_unique<EffectControls>();
        panel->setContext(context);
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
        project.fps = fps;
        const int32_t m = addFile(project, 1000);
        clip = put(project, m, V1, 10, length);
    }
    // Passes the project with the clip as the selection. It must run before the rows are read, and
    // again after each direct change to project.
    void show() { panel->setProject(project, {clip}); }
    // The window hands every committed project back.
    void commitBack() { panel->setProject(panel->project(), {clip}); }
    QComboBox *box() const { return panel->findChild<QComboBox *>(QStringLiteral("transitionStyle")); }
    QDoubleSpinBox *length() const { return panel->findChild<QDoubleSpinBox *>(QStringLiteral("transitionLength")); }
    QString chosenData() const { return box()->currentData().toString(); }
    // Stands in for a user's pick. QComboBox sends activated only for user interaction, so the
    // signal is emitted by hand with the index found for the data. With repeated data, such as
    // that of headings, findData gives the first match. A failed QVERIFY leaves only this helper,
    // not the calling test.
    void choose(const QString &data) const
    {
        const int i = box()->findData(data);
        QVERIFY(i >= 0);
        emit box()->activated(i);
    }
    // Reads the panel's project, so it sees an edit straight away, without the project being
    // handed back.
    Transition shown() const { return panel->project().clip(clip)->transition; }
};

QStringList idsOf(const QList<TransitionEntry> &entries)
{
    QStringList ids;
    for (const TransitionEntry &e : entries)
        ids.append(e.id);
    return ids;
}

// Reads the JSON array directly, without going through the store, so a test can tell what is on
// disk from what the store holds in memory. A file that cannot be opened or holds no array gives
// an empty list.
QStringList idsInFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array())
        ids.append(v.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// The tests refer to built-in entries by position and take the expected id and kind from the entry
// itself, so they do not depend on which style sits at that index.
const TransitionEntry &catalogueEntry(int index)
{
    return Transitions::catalogue().at(index);
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. The test then runs once per row, each time with a fresh fixture.
class TstEffectControlsTransition : public QObject
{
    Q_OBJECT

private slots:
    void unsetShowsTheLengthItWouldGet_data();
    void unsetShowsTheLengthItWouldGet();
    void choicesAndRemoval();
    void lengthBox_data();
    void lengthBox();
    void matchingEntries_data();
    void matchingEntries();
    void dialog_data();
    void dialog();
    void aDissolveChosenInTheRowsRenders();
    void theWindowsTransitionEditor();
    void everyIdOfTheFileIsKeptAndOffered();
};

// The length offered is half the clip, at most one second and at least one frame. At 25 fps, 30
// frames give 15, or 0.6 s; 100 frames would give 50 but stop at 25, or 1.0 s; a single frame
// gives 1, or 0.04 s.
void TstEffectControlsTransition::unsetShowsTheLengthItWouldGet_data()
{
    QTest::addColumn<qint64>("clipLength");
    QTest::addColumn<double>("seconds");
    QTest::newRow("30 frames") << qint64(30) << 0.6;
    QTest::newRow("100 frames") << qint64(100) << 1.0;
    QTest::newRow("1 frame") << qint64(1) << 0.04;
}

void TstEffectControlsTransition::unsetShowsTheLengthItWouldGet()
{
    QFETCH(qint64, clipLength);
    QFETCH(double, seconds);
    Rows r(clipLength);
    r.show();
    QCOMPARE(r.box()->currentText(), QStringLiteral("None (cut)"));
    QCOMPARE(r.box()->itemData(0).toString(), QString());
    QVERIFY(!r.length()->isEnabled());
    QVERIFY(!r.panel->findChild<QToolButton *>(QStringLiteral("transitionClear"))->isEnabled());
    QCOMPARE(r.length()->value(), seconds);
    // With an empty My transitions there is no heading for it.
    QCOMPARE(r.box()->findText(QStringLiteral("My transitions")), -1);
    // Filling the rows sets combo box and spin box values from code, and none of that may be
    // reported as an edit.
    QCOMPARE(r.edits->size(), 0);
}

void TstEffectControlsTransition::choicesAndRemoval()
{
    Rows r(100);
    r.project.clip(r.clip)->transition = catalogueEntry(3).transition;
    // 12 differs from the 25 frames a 100-frame clip would be offered, so the check after the next
    // choice can tell a kept length from a default one.
    r.project.clip(r.clip)->transition.length = 12;
    r.show();
    QCOMPARE(r.chosenData(), catalogueEntry(3).id);
    // A catalogue entry keeps the clip's 12 frames.
    r.choose(catalogueEntry(0).id);
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.shown().kind, catalogueEntry(0).transition.kind);
    QCOMPARE(r.shown().length, qint64(12));
    QCOMPARE(r.chosenData(), catalogueEntry(0).id); // refreshed at once
    // Headings choose nothing.
    r.choose(QStringLiteral("heading"));
    QCOMPARE(r.edits->size(), 1);
    r.panel->findChild<QToolButton *>(QStringLiteral("transitionClear"))->click();
    QCOMPARE(r.edits->size(), 2);
    // Argument 1 of changed is the text that describes the step.
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("No transition"));
    QVERIFY(!r.shown().isSet());
    // "None (cut)" on a clip without a transition still makes a step.
    r.choose(QString());
    QCOMPARE(r.edits->size(), 3);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("No transition"));
}

void TstEffectControlsTransition::lengthBox_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("0.5 s is 13 frames") << 0.5 << qint64(13);
    QTest::newRow("10 s is the clip") << 10.0 << qint64(100);
    QTest::newRow("the shortest") << 0.04 << qint64(1);
}

void TstEffectControlsTransition::lengthBox()
{
    QFETCH(double, seconds);
    QFETCH(qint64, frames);
    Rows r(100);
    r.project.clip(r.clip)->transition = catalogueEntry(0).transition;
    // 20 frames show as 0.8 s, a value no row uses. QDoubleSpinBox signals only a real change of
    // value, so each row's setValue does trigger an edit.
    r.project.clip(r.clip)->transition.length = 20;
    r.show();
    QVERIFY(r.length()->isEnabled());
    QCOMPARE(r.length()->value(), 0.8);
    r.length()->setValue(seconds);
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.shown().length, frames);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Transition length"));
    QCOMPARE(r.edits->last().at(2).toString(), QStringLiteral("transitionLength"));
    QCOMPARE(r.shown().kind, catalogueEntry(0).transition.kind);
    // Without a transition the box edits nothing.
    r.project.clip(r.clip)->transition = Transition();
    r.show();
    // The box now shows the 1.0 s it would offer, so setting 2 is a real change of value. setValue
    // also works on a disabled box, which means the panel itself has to ignore the change; the
    // count stays at the one edit made above.
    r.length()->setValue(2);
    QCOMPARE(r.edits->size(), 1);
}

// The rows cover the order of the search: My transitions first, with the last of several equal
// entries winning, then the catalogue, and finally an item of the clip's own when nothing matches.
// Length plays no part in the match.
void TstEffectControlsTransition::matchingEntries_data()
{
    QTest::addColumn<int>("mineCopies"); // equal entries saved to My transitions
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("changed");     // the clip's record differs from every entry but in length
    QTest::addColumn<QString>("expected"); // "catalogue", "last mine", "current"
    QTest::newRow("a catalogue entry, whatever its length") << 0 << qint64(33) << false << "catalogue";
    QTest::newRow("mine before the catalogue, the later one") << 2 << qint64(10) << false << "last mine";
    QTest::newRow("no entry: its own item") << 0 << qint64(10) << true << "current";
}

void TstEffectControlsTransition::matchingEntries()
{
    QFETCH(int, mineCopies);
    QFETCH(qint64, length);
    QFETCH(bool, changed);
    QFETCH(QString, expected);
    Rows r(100);
    Transition t = catalogueEntry(5).transition;
    for (int i = 0; i < mineCopies; ++i) {
        // A saved entry keeps its name in the record: the clip carries the same.
        QVERIFY(r.mine->add(QStringLiteral("Mine"), t));
    }
    // The name counts in the match, so the clip must carry the saved one to be found among the
    // saved entries. Without copies it keeps the catalogue entry's name.
    if (mineCopies > 0)
        t.name = QStringLiteral("Mine");
    // Set after the entries are saved, so the clip's length is independent of theirs.
    t.length = length;
    if (changed)
        t.softness = 77;
    r.project.clip(r.clip)->transition = t;
    r.show();
    if (expected == QLatin1String("catalogue")) {
        QCOMPARE(r.chosenData(), catalogueEntry(5).id);
    } else if (expected == QLatin1String("last mine")) {
        QCOMPARE(r.chosenData(), r.mine->entries().last().id);
        // Index 0 is the cut, so a heading that is present must come later than that.
        QVERIFY(r.box()->findText(QStringLiteral("My transitions")) > 0);
    } else {
        QCOMPARE(r.chosenData(), QStringLiteral("current"));
        QCOMPARE(r.box()->currentText(), Transitions::displayName(t));
        // The clip's own item goes at the end of the list, after all the entries.
        QCOMPARE(r.box()->currentIndex(), r.box()->count() - 1);
        // Choosing it does nothing; refilling keeps one such item.
        r.choose(QStringLiteral("current"));
        QCOMPARE(r.edits->size(), 0);
        r.show();
        // Each refill has to drop the previous item before adding it again; otherwise the list
        // would grow by one with every project handed to the panel.
        int currents = 0;
        for (int i = 0; i < r.box()->count(); ++i)
            currents += r.box()->itemData(i).toString() == QLatin1String("current");
        QCOMPARE(currents, 1);
    }
}

// The clip lasts 50 frames, or 2 s at 25 fps, so 10 s is cut down to 50. The second row shows that
// saving to My transitions and applying to the clip are separate: cancelling keeps the saved entry
// but leaves the clip alone.
void TstEffectControlsTransition::dialog_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<qint64>("expected"); // -1: the clip keeps no transition
    QTest::newRow("10 s on a 2-second clip") << 10.0 << false << true << qint64(50);
    QTest::newRow("saved, then cancelled") << 1.0 << true << false << qint64(-1);
}

void TstEffectControlsTransition::dialog()
{
    QFETCH(double, seconds);
    QFETCH(bool, save);
    QFETCH(bool, accept);
    QFETCH(qint64, expected);
    Rows r(50);
    r.show();
    Transition started;
    // The runner takes the place of showing the dialog to a user: it receives the dialog ready to
    // use, and its return value says whether it was accepted. It runs during the click below, so
    // the locals captured by reference are filled in by the time click() returns.
    r.panel->setTransitionDialogRunner([&](TransitionDialog &d) {
        // Copied before the fields change, to check what the dialog starts from on a clip without
        // a transition: a dissolve of 25 frames, half of 50.
        started = d.result();
        d.findChild<QDoubleSpinBox *>(QStringLiteral("length"))->setValue(seconds);
        d.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Slow one"));
        if (save)
            d.saveToMine();
        return accept;
    });
    r.panel->findChild<QToolButton *>(QStringLiteral("transitionEdit"))->click();
    QCOMPARE(started.kind, QStringLiteral("dissolve"));
    QCOMPARE(started.length, qint64(25));
    if (expected < 0) {
        QCOMPARE(r.edits->size(), 0);
        QVERIFY(!r.shown().isSet());
        // What was saved is listed at once.
        QVERIFY(r.box()->findText(QStringLiteral("Slow one")) > 0);
        QVERIFY(r.box()->findText(QStringLiteral("My transitions")) > 0);
        return;
    }
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.shown().length, expected);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Transition: Slow one"));
    // The accepted transition was not saved, so no list entry matches it and the clip's own item
    // is shown.
    QCOMPARE(r.chosenData(), QStringLiteral("current"));
}

// Follows a choice in the rows through to a rendered picture: red and blue stills lie end to end,
// the dissolve is chosen on the blue one, and the project is written to disk for the editor
// program to render in a separate process.
void TstEffectControlsTransition::aDissolveChosenInTheRowsRenders()
{
    Rows r(50);
    Project &p = r.project;
    p.size = QSize(1920, 1080);
    // Writes a picture of one colour into the temporary directory and adds it to the project as
    // still media, returning its id. 160 by 90 has the same 16:9 shape as the 1920 by 1080 frame.
    const auto still = [&](const QString &name, QColor colour) {
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = r.dir.filePath(name);
        testsupport::makePicture(path, picture);
        Media m;
        m.path = path;
        m.hasVideo = true;
        m.still = true;
        m.size = picture.size();
        return p.addMedia(m);
    };
    // Removes the fixture's clip so that only the two stills are on the track. r.clip is then
    // pointed at the blue one, because show() selects by that id and the transition belongs to the
    // clip it leads into.
    p.clips.clear();
    const int32_t red = put(p, still(QStringLiteral("red.png"), Qt::red), V1, 0, 50);
    r.clip = put(p, still(QStringLiteral("blue.png"), Qt::blue), V1, 50, 50);
    QVERIFY(red != r.clip);
    r.show();
    r.choose(QStringLiteral("dissolve-0-10"));
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.shown().kind, QStringLiteral("dissolve"));
    QCOMPARE(r.shown().length, qint64(25));

    const QString projectPath = r.dir.filePath(QStringLiteral("project.jorvedit"));
    QFile f(projectPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The panel's project is written, not r.project, which does not have the chosen dissolve. The
    // file is closed before the program starts so that all of it is on disk.
    f.write(r.panel->project().writeDocument());
    f.close();
    const QString out = r.dir.filePath(QStringLiteral("out.png"));
    const testsupport::ProgramRun run =
        testsupport::runProgram(QStringLiteral("JorvEditor"),
                                {QStringLiteral("--render"), out, QStringLiteral("--at"), QStringLiteral("62"),
                                 projectPath},
                                r.dir);
    QCOMPARE(run.out, QStringLiteral("OK render\n"));
    // The dissolve covers the first 25 frames of the blue clip, 50 to 74. Frame 62 is the 13th of
    // them, the middle one, so red and blue each count half: 255 / 2 gives 127 in both channels.
    QCOMPARE(QColor(QImage(out).pixel(960, 540)), QColor(127, 0, 127));
}

// Covers the same dialog opened by the window's command, where it works on the timeline selection
// and is committed to the undo history.
void TstEffectControlsTransition::theWindowsTransitionEditor()
{
    WindowFixture f;
    Project p;
    const int32_t clip = put(p, addFile(p, 500), V1, 0, 40);
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    f.w().runCommand(QStringLiteral("transitionEditor"));
    // With nothing selected the command opens no dialog and says why in the status bar.
    QVERIFY(!f.w().findChild<TransitionDialog *>());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Select a clip on the timeline first"));
    f.w().panels()->timeline()->setSelection({clip});
    f.w().runCommand(QStringLiteral("transitionEditor"));
    auto *dialog = f.w().findChild<TransitionDialog *>(QStringLiteral("transitionEditor"));
    QVERIFY(dialog);
    // runCommand returns while the dialog is still open, so the test can go on to change its
    // fields and accept it.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result().kind, QStringLiteral("dissolve"));
    QCOMPARE(dialog->result().length, qint64(20)); // half the clip, under a second
    dialog->findChild<QDoubleSpinBox *>(QStringLiteral("length"))->setValue(10);
    // Counted after the length is changed, so the one extra step below can only come from
    // accepting.
    const int steps = f.w().undoArea()->history().undoCount();
    dialog->accept();
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    // 10 seconds is longer than the clip, so the length stops at its 40 frames.
    QCOMPARE(f.w().undoArea()->project().clip(clip)->transition.length, qint64(40));
    QCOMPARE(f.w().undoArea()->project().clip(clip)->transition.kind, QStringLiteral("dissolve"));
}

// Ids in the file come in more than one form, and each must survive loading, listing and rewriting
// unchanged, in file order. The test writes the file itself, then checks the store, the library,
// the rows and the transitions browser against it.
void TstEffectControlsTransition::everyIdOfTheFileIsKeptAndOffered()
{
    // One entry from another copy of the editor (or written by hand), one saved here.
    const QString mine1 = QStringLiteral("mine-1");
    const QString saved = QStringLiteral("custom:4f0c2a9e-7d1b-4c3e-9a55-0b6e2d8f1c77");
    Rows r(100);
    const QString path = r.mine->file();
    {
        // The inner block closes the file before the store reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"([{"id":"%1","name":"Hand made","transition":{"kind":"wipe","length":"9"}},
                                   {"id":"%2","name":"Saved here","transition":{"kind":"iris","length":"7"}}])")
                    .arg(mine1, saved)
                    .toUtf8());
    }
    // The store already has this path from the fixture; setting it again makes it read the new
    // contents.
    r.mine->setFile(path);
    QCOMPARE(idsOf(r.mine->entries()), (QStringList{mine1, saved}));
    QVERIFY(r.mine->error().isEmpty());

    // The effect controls' own library lists both under My transitions, and a
    // click there puts the entry on the selected clip.
    r.show();
    EffectsLibrary *library = r.panel->library();
    library->showTransitions(true);
    QVERIFY(library->folderKeys().contains(QStringLiteral("tgroup:My transitions")));
    library->showFolder(QStringLiteral("tgroup:My transitions"));
    QStringList offered;
    // The rows' drag keys are the entry ids with a transition: prefix, so this checks both the ids
    // and their order.
    for (int row = 0; row < library->rowCount(); ++row)
        offered.append(library->dragKey(row));
    QCOMPARE(offered, (QStringList{QStringLiteral("transition:") + mine1, QStringLiteral("transition:") + saved}));
    library->activateRow(0);
    QCOMPARE(r.shown().kind, QStringLiteral("wipe"));
    QCOMPARE(r.shown().name, QStringLiteral("Hand made"));
    // The transition rows offer both too.
    r.commitBack();
    QVERIFY(r.box()->findData(mine1) >= 0);
    QVERIFY(r.box()->findData(saved) >= 0);

    // So does the transitions browser under its My transitions filter.
    TransitionsPanel browser;
    browser.setMyTransitions(r.mine);
    auto *filter = browser.findChild<QComboBox *>(QStringLiteral("transitionFilter"));
    QVERIFY(filter);
    const int at = filter->findData(QStringLiteral("mine"));
    QVERIFY(at >= 0);
    filter->setCurrentIndex(at);
    // setCurrentIndex does not send activated, so the signal is emitted by hand, as in
    // Rows::choose.
    emit filter->activated(at);
    QCOMPARE(browser.tileIds(), (QStringList{mine1, saved}));

    // Adding, removing and saving write the other entries back as they were.
    Transition third = catalogueEntry(0).transition;
    QVERIFY(r.mine->add(QStringLiteral("Third"), third));
    QStringList ids = idsInFile(path);
    // Checked before ids.at(2) is read, which needs a third element.
    QCOMPARE(ids.size(), 3);
    QCOMPARE(ids.mid(0, 2), (QStringList{mine1, saved}));
    const QString added = ids.at(2);
    // New ids are made by the store, so only the prefix is known in advance; the full id is kept
    // for the comparisons below.
    QVERIFY(added.startsWith(QStringLiteral("custom:")));
    QVERIFY(r.mine->remove(saved));
    QCOMPARE(idsInFile(path), (QStringList{mine1, added}));
    QVERIFY(r.mine->save(r.mine->entries()));
    QCOMPARE(idsInFile(path), (QStringList{mine1, added}));
    // Reading the file once more shows that the ids survive a full round trip through the store,
    // not just in its memory.
    r.mine->setFile(path);
    QCOMPARE(idsOf(r.mine->entries()), (QStringList{mine1, added}));
    // Choosing the same filter again makes the browser list the entries as they are now, without
    // the removed one.
    emit filter->activated(at);
    QCOMPARE(browser.tileIds(), (QStringList{mine1, added}));
}

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstEffectControlsTransition)
#include "tst_effectcontrolstransition.moc"
