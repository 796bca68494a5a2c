// The look file, green screen and 3D layer rows of the effect controls, on
// the renderer's own cube reader.
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effectcontrols.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// An effect controls panel with its dialogs replaced by callbacks that use the fields here. The
// panel is declared after the strings and the context, so it is destroyed before them, and the
// spies go before the panel they watch.
struct Rows
{
    TempDataDir dir;
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    // The path the file chooser will answer with. Leave it empty to act as a user who cancels.
    QString chosenFile;
    QStringList warnings;
    std::unique_ptr<EffectControls> panel;
    std::unique_ptr<QSignalSpy> edits;
    std::unique_ptr<QSignalSpy> messages;
    Project project;
    int32_t clip = 0;

    Rows()
    {
        // User effects are kept in the temporary folder, so the test does not touch the real ones.
        // The callbacks are registered before the panel gets the context.
        context->setMyEffects(MyEffects::at(dir.subdir(QStringLiteral("effects"))));
        context->registerOpenFilesChooser(
            [this](QWidget *, const QString &, const QString &, const QString &, bool) {
                return chosenFile.isEmpty() ? QStringList() : QStringList{chosenFile};
            });
        // Records each question as "title: text" and answers 0, so a warning cannot hold up the
        // test with a real dialog.
        context->registerQuestionAsker([this](QWidget *, const QString &title, const QString &text, int, int) {
            warnings.append(title + QStringLiteral(": ") + text);
            return 0;
        });
        panel = std::make_unique<EffectControls>();
        panel->setContext(context);
        // The spies start after the panel has its context, so their counts begin at zero for the
        // test's own actions.
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
        messages = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::message);
        clip = put(project, addFile(project, 500), V1, 0, 50);
    }
    // An empty selection stands for the default clip, so this helper cannot show the panel with
    // nothing selected.
    void show(const QSet<int32_t> &selection = {}) { panel->setProject(project, selection.isEmpty() ? QSet<int32_t>{clip} : selection); }
    template <class T>
    T *find(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    // The file is closed when f goes out of scope on return, so the bytes are written out before
    // the caller hands the path to the panel.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Reads the panel's copy of the project. The project field here stays as it was before the
    // panel's edits.
    Animation fx() const { return panel->project().clip(clip)->fx; }
};

// The smallest useful cube: two points on each axis give 2 × 2 × 2 = 8 rows, with red changing
// fastest. Every corner maps to itself, so the look leaves colours as they are.
const QByteArray kCube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

} // namespace

class TstEffectControlsRows : public QObject
{
    Q_OBJECT

private slots:
    void lookFile_data();
    void lookFile();
    void aLookLaterReplacedByAFifoNeverStalls();
    void greenScreen();
    void threeDLayers_data();
    void threeDLayers();
};

void TstEffectControlsRows::lookFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a cube") << kCube << true;
    QTest::newRow("not a cube") << QByteArray("hello\n") << false;
    // A proper table of the other kind, which shows that being a readable LUT is not enough: the
    // row takes three-dimensional ones.
    QTest::newRow("a one-dimensional table") << QByteArray("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n") << false;
}

void TstEffectControlsRows::lookFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    Rows r;
    r.show();
    QWidget *row = r.find<QWidget>("lookRow");
    auto *status = row->findChild<QLabel *>(QStringLiteral("status"));
    auto *clear = row->findChild<QToolButton *>(QStringLiteral("flat"));
    QVERIFY(status && clear);
    QCOMPARE(status->text(), QStringLiteral("None"));
    QVERIFY(!clear->isEnabled());
    // The file has to exist before the click, because the chooser answers at once and the panel
    // reads the file within the same call.
    r.chosenFile = r.file(QStringLiteral("warm.cube"), bytes);
    r.find<QToolButton>("lookChoose")->click();
    // A refused file makes no edit and raises one warning, titled after the row.
    if (!taken) {
        QCOMPARE(r.edits->size(), 0);
        QCOMPARE(r.warnings.size(), 1);
        QVERIFY(r.warnings.first().startsWith(QStringLiteral("Look file: ")));
        return;
    }
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Look (LUT)"));
    QCOMPARE(r.fx().lut, r.chosenFile);
    // Hands the edited project back to the panel, which fills its rows again. The label and the
    // clear button are checked after that fill.
    r.panel->setProject(r.panel->project(), {r.clip});
    // The label shows the bare file name and the tool tip the full path.
    QCOMPARE(status->text(), QStringLiteral("warm.cube"));
    QCOMPARE(status->toolTip(), r.chosenFile);
    QVERIFY(clear->isEnabled());
    // The same file again is a step of its own; a cancelled choice is none.
    r.find<QToolButton>("lookChoose")->click();
    QCOMPARE(r.edits->size(), 2);
    // From here on the chooser answers with an empty list, which is a cancelled choice.
    r.chosenFile.clear();
    r.find<QToolButton>("lookChoose")->click();
    QCOMPARE(r.edits->size(), 2);
    clear->click();
    QCOMPARE(r.edits->size(), 3);
    QVERIFY(r.fx().lut.isEmpty());
}

// Opening a FIFO for reading waits until someone opens it for writing, and nobody does here. If
// the panel opened the look file again on each fill, the loop would hang, so this test shows that
// the row can be filled without touching a path that has changed its kind.
void TstEffectControlsRows::aLookLaterReplacedByAFifoNeverStalls()
{
    Rows r;
    r.chosenFile = r.file(QStringLiteral("look.cube"), kCube);
    r.show();
    r.find<QToolButton>("lookChoose")->click();
    QCOMPARE(r.edits->size(), 1);
    // The path must be free first, as mkfifo fails on a name that already exists.
    QVERIFY(QFile::remove(r.chosenFile));
    QCOMPARE(mkfifo(QFile::encodeName(r.chosenFile).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    // Moves the playhead and fills the panel on every pass, since either could lead to another
    // look at the file.
    for (qint64 f = 0; f < 20; ++f) {
        r.panel->setPlayhead(f);
        r.panel->setProject(r.panel->project(), {r.clip});
    }
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(r.find<QWidget>("lookRow")->findChild<QLabel *>(QStringLiteral("status"))->text(),
             QStringLiteral("look.cube"));
}

void TstEffectControlsRows::greenScreen()
{
    Rows r;
    QColor asked;
    // Keeps the colour the chooser was opened with and answers blue, so both directions can be
    // checked.
    r.panel->setColorChooser([&](QWidget *, const QColor &start, const QString &) {
        asked = start;
        return QColor(0, 0, 255);
    });
    r.show();
    auto *on = r.find<QCheckBox>("keyOn");
    auto *colour = r.find<QToolButton>("keyColour");
    QVERIFY(!on->isChecked());
    // The starting key colour, written as hex here and as numbers below: b1 is 177 and 40 is 64.
    QVERIFY(colour->styleSheet().contains(QStringLiteral("#00b140")));
    colour->click();
    QCOMPARE(asked, QColor(0, 177, 64));
    // Picking a colour also turns the key on, and both changes together are one edit.
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Green screen"));
    QVERIFY(r.fx().keyOn);
    QCOMPARE(r.fx().keyColor, QColor(0, 0, 255));
    r.panel->setProject(r.panel->project(), {r.clip});
    QVERIFY(on->isChecked());
    QVERIFY(colour->styleSheet().contains(QStringLiteral("#0000ff")));
    QCOMPARE(r.edits->size(), 1); // filling never edits
    // A click is the user's own change and counts as an edit, unlike the fill above that set the
    // same box.
    on->click();
    QCOMPARE(r.edits->size(), 2);
    QVERIFY(!r.fx().keyOn);
    // A cancelled colour changes nothing.
    r.panel->setColorChooser([](QWidget *, const QColor &, const QString &) { return QColor(); });
    // The chooser now returns an invalid colour, which is what Qt's colour dialog gives on cancel.
    colour->click();
    QCOMPARE(r.edits->size(), 2);
}

void TstEffectControlsRows::threeDLayers_data()
{
    QTest::addColumn<bool>("withPictures");
    QTest::newRow("one of three changes") << true;
    QTest::newRow("nothing to change") << false;
}

void TstEffectControlsRows::threeDLayers()
{
    QFETCH(bool, withPictures);
    Rows r;
    const int32_t m = r.project.clip(r.clip)->media;
    // Three clips that must not be changed: one that is already a 3D layer, one on an audio track
    // and a camera. The camera starts at 60, clear of the clip that ends at 50 on the same track.
    const int32_t already = put(r.project, m, V2, 0, 50);
    r.project.clip(already)->fx.is3d = true;
    const int32_t sound = put(r.project, m, A1, 0, 50);
    Media camera;
    camera.generator = QStringLiteral("camera");
    const int32_t cam = put(r.project, r.project.addMedia(camera), V2, 60, 50);
    QSet<int32_t> selection {already, sound, cam};
    // The plain picture clip is the one clip in the selection that can change, so this line
    // decides between one edit and a refusal.
    if (withPictures)
        selection.insert(r.clip);
    r.show(selection);
    r.panel->makeThreeDLayers();
    if (!withPictures) {
        QCOMPARE(r.edits->size(), 0);
        QCOMPARE(r.messages->last().at(0).toString(), QStringLiteral("Select a picture clip first, or drag it onto one"));
        return;
    }
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("3D layers"));
    const Project after = r.panel->project();
    QVERIFY(after.clip(r.clip)->fx.is3d);
    QVERIFY(!after.clip(sound)->fx.is3d);
    QVERIFY(!after.clip(cam)->fx.is3d);
    QVERIFY(r.messages->last().at(0).toString().startsWith(QStringLiteral("A 3D layer now")));
    // The row shows the flag; toggling it is one step "3D layer".
    r.panel->setProject(after, {r.clip});
    auto *box = r.find<QCheckBox>("threeDLayer");
    QVERIFY(box->isChecked());
    // The box was on, so the click takes the flag away, with an undo text that differs from the
    // one for the whole selection.
    box->click();
    QCOMPARE(r.edits->size(), 2);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("3D layer"));
    QVERIFY(!r.fx().is3d);
}

QTEST_MAIN(TstEffectControlsRows)
#include "tst_effectcontrolsrows.moc"
