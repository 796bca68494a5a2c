// The transition dialog and its preview, on the real renderer and a real
// My transitions store.
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitionkinds.h"
#include "editor/effects/transitionrenderer.h"
#include "editor/ui/effects/transitiondialog.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Opens the transition dialog on hand-made transitions, changes its child controls and compares
// what result(), the preview and the store then hold. Controls are looked up by object name and
// type, and the lookup gives null when either differs, so renaming a control in the dialog breaks
// these tests. Lengths are frames inside a Transition but seconds in the dialog, with the frame
// rate given to the constructor linking the two. The preview is also tested alone, by setting its
// tick and comparing the frame with one drawn directly by the renderer.
template <class T>
T *control(TransitionDialog &d, const char *name)
{
    return d.findChild<T *>(QString::fromLatin1(name));
}

// Sets just these three fields; the others keep the defaults of Transition, so a test that depends
// on softness or easing has to set it through the dialog.
Transition made(const QString &kind, int64_t length, int direction = 0)
{
    Transition t;
    t.kind = kind;
    t.length = length;
    t.direction = direction;
    return t;
}

} // namespace

class TstTransitionDialog : public QObject
{
    Q_OBJECT

private slots:
    void lengthInSeconds_data();
    void lengthInSeconds();
    void startsFromADissolveWhenUnset();
    void directionIsLimited();
    void controlsFollowTheKind_data();
    void controlsFollowTheKind();
    void saveToMyTransitions_data();
    void saveToMyTransitions();
    void previewLoop_data();
    void previewLoop();
};

void TstTransitionDialog::lengthInSeconds_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("typed");
    QTest::addColumn<qint64>("result");
    // 37 / 25 = 1.48 s, and typing 1.48 gives 37 frames back, so showing a length in seconds loses
    // nothing here.
    QTest::newRow("37 frames at 25") << 25 << qint64(37) << 1.48 << 1.48 << qint64(37);
    // 0.1 * 25 = 2.5 frames, which becomes 3.
    QTest::newRow("0.1 s rounds half away") << 25 << qint64(25) << 1.0 << 0.1 << qint64(3);
    // With the rate taken as 1, seconds and frames are the same number: 5 frames show as 5.0 s and
    // 2.0 s gives 2 frames.
    QTest::newRow("rate 0 counts as 1") << 0 << qint64(5) << 5.0 << 2.0 << qint64(2);
    QTest::newRow("rate 1 too") << 1 << qint64(3) << 3.0 << 3.0 << qint64(3);
}

void TstTransitionDialog::lengthInSeconds()
{
    QFETCH(int, fps);
    QFETCH(qint64, frames);
    QFETCH(double, seconds);
    QFETCH(double, typed);
    QFETCH(qint64, result);
    TransitionDialog d(made(QStringLiteral("wipe"), frames), fps);
    auto *length = control<QDoubleSpinBox>(d, "length");
    QCOMPARE(length->value(), seconds);
    // Read before anything is typed: merely opening the dialog must not alter the length.
    QCOMPARE(d.result().length, frames);
    length->setValue(typed);
    QCOMPARE(d.result().length, result);
}

void TstTransitionDialog::startsFromADissolveWhenUnset()
{
    TransitionDialog d(Transition(), 30);
    QCOMPARE(d.windowTitle(), QStringLiteral("Custom transition"));
    const Transition t = d.result();
    QCOMPARE(t.kind, QStringLiteral("dissolve"));
    QCOMPARE(t.length, qint64(30));
    // Value 3 is the easing that the combo box below shows as "Ease in and out".
    QCOMPARE(t.ease, 3);
    QCOMPARE(t.softness, 10);
    QCOMPARE(control<QComboBox>(d, "kind")->currentText(), Transitions::kindNames(QStringLiteral("dissolve")));
    QCOMPARE(control<QComboBox>(d, "easing")->currentText(), QStringLiteral("Ease in and out"));
    // The box is disabled for a dissolve, but the result above still carries its softness of 10.
    QVERIFY(!control<QSpinBox>(d, "softness")->isEnabled());
    // A kind the list lacks shows the first kind.
    TransitionDialog unknown(made(QStringLiteral("noSuchKind"), 10), 25);
    QCOMPARE(unknown.result().kind, Transitions::kinds().first());
}

void TstTransitionDialog::directionIsLimited()
{
    QString four;
    // Looks up a kind with four directions at run time, so the test is not tied to one kind's
    // name.
    for (const QString &k : Transitions::kinds()) {
        if (Transitions::directionWords(k).size() == 4) {
            four = k;
            break;
        }
    }
    // Stops here if no kind has four directions; otherwise the checks below would run on an empty
    // kind.
    QVERIFY(!four.isEmpty());
    TransitionDialog d(made(four, 10, 12), 25);
    // 12 is clamped to the last index, 3. Wrapping round would have given 12 % 4 = 0.
    QCOMPARE(d.result().direction, 3);
    QCOMPARE(control<QComboBox>(d, "direction")->currentText(), Transitions::directionWords(four).at(3));
}

void TstTransitionDialog::controlsFollowTheKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("softness");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("picture");
    QTest::newRow("luma") << "luma" << true << false << true;
    QTest::newRow("dip") << "dip" << false << true << false;
    QTest::newRow("dissolve") << "dissolve" << false << false << false;
    QTest::newRow("wipe") << "wipe" << true << false << false;
}

void TstTransitionDialog::controlsFollowTheKind()
{
    QFETCH(QString, kind);
    QFETCH(bool, softness);
    QFETCH(bool, colour);
    QFETCH(bool, picture);
    // Starts on luma with a path typed in, so that switching to another kind shows whether the
    // path is dropped from the result.
    TransitionDialog d(made(QStringLiteral("luma"), 10), 25);
    // The spaces around the path are there to be trimmed; the result is expected without them.
    control<QLineEdit>(d, "picture")->setText(QStringLiteral("  /pictures/grey.png "));
    auto *kinds = control<QComboBox>(d, "kind");
    // Finds the entry by its kind id, stored as item data, so the wording shown in the list does
    // not matter.
    kinds->setCurrentIndex(kinds->findData(kind));
    QCOMPARE(control<QSpinBox>(d, "softness")->isEnabled(), softness);
    QCOMPARE(control<QToolButton>(d, "colour")->isEnabled(), colour);
    QCOMPARE(control<QLineEdit>(d, "picture")->isEnabled(), picture);
    // Only a luma transition carries its picture.
    QCOMPARE(d.result().image, picture ? QStringLiteral("/pictures/grey.png") : QString());
    // The preview has to follow the controls, or it would play something other than what the
    // dialog returns.
    QCOMPARE(d.preview()->transition(), d.result());
}

void TstTransitionDialog::saveToMyTransitions_data()
{
    QTest::addColumn<QString>("setUp"); // "plain", "unwritable", "garbled"
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << "plain" << true;
    QTest::newRow("a folder that cannot be written") << "unwritable" << false;
    QTest::newRow("an unreadable file is set aside") << "garbled" << true;
}

void TstTransitionDialog::saveToMyTransitions()
{
    QFETCH(QString, setUp);
    QFETCH(bool, saved);
    TempDataDir dir;
    auto store = std::make_shared<MyTransitionsStore>();
    QString file = dir.filePath(QStringLiteral("transitions.json"));
    // The parent folders are never created, so the store has no place to write the file.
    if (setUp == QLatin1String("unwritable"))
        file = dir.filePath(QStringLiteral("missing/folder/transitions.json"));
    if (setUp == QLatin1String("garbled")) {
        // The file object lives in this block so that it is closed, and its bytes are on disk,
        // before the store is given the path.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not json");
    }
    store->setFile(file);
    // Taken after setFile, so a higher number later can come from the save alone.
    const qint64 before = store->revision();
    TransitionDialog d(made(QStringLiteral("wipe"), 20, 1), 25, nullptr, store);
    QVERIFY(control<QLineEdit>(d, "name")->text().isEmpty());
    QCOMPARE(d.saveToMine(), saved);
    // Built with length 0 while the dialog has 20: the suggested name depends on kind and
    // direction, not on length.
    const QString name = Transitions::displayName(made(QStringLiteral("wipe"), 0, 1));
    // The empty name field is filled in even when the save fails.
    QCOMPARE(control<QLineEdit>(d, "name")->text(), name);
    if (saved) {
        QVERIFY(d.statusText().startsWith(QStringLiteral("Saved to My transitions: ") + name));
        QCOMPARE(store->entries().size(), 1);
        QCOMPARE(store->entries().first().name, name);
        QVERIFY(store->revision() > before);
    } else {
        QVERIFY(!d.statusText().startsWith(QStringLiteral("Saved")));
        QVERIFY2(d.statusText().contains(QStringLiteral("cannot be written")), qPrintable(d.statusText()));
    }
    // The unreadable file is kept under the same name plus ".bad" and the status says so, while
    // the save itself still succeeds with one entry.
    if (setUp == QLatin1String("garbled"))
        QVERIFY2(d.statusText().contains(file + QStringLiteral(".bad")), qPrintable(d.statusText()));
    // The next change empties the status.
    control<QSpinBox>(d, "softness")->setValue(40);
    QVERIFY(d.statusText().isEmpty());
}

void TstTransitionDialog::previewLoop_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("tick");
    QTest::addColumn<double>("progress"); // -1: picture A, 2: picture B
    QTest::newRow("lead-in shows A") << qint64(3) << 11 << -1.0;
    // Ticks 0 to 11 show A. A 3-frame transition then takes 5 ticks, sampled at their middles:
    // tick 12 is 0.5 / 5 = 0.1 and tick 16 would be 0.9.
    QTest::newRow("first transition tick of a 3-frame one") << qint64(3) << 12 << 0.1;
    QTest::newRow("it ends after 5 ticks") << qint64(3) << 17 << 1.0;
    // Tick 30 is back in the lead-in, showing A as tick 0 does.
    QTest::newRow("the loop lasts 30 ticks") << qint64(3) << 30 << -1.0;
    QTest::newRow("a long one plays 125 ticks") << qint64(300) << 12 + 62 << 62.5 / 125;
    // Tick 14 is where a 5-tick transition would be at 2.5 / 5 = 0.5, and B is already showing.
    QTest::newRow("no transition cuts at half") << qint64(0) << 14 << 2.0;
}

void TstTransitionDialog::previewLoop()
{
    QFETCH(qint64, length);
    QFETCH(int, tick);
    QFETCH(double, progress);
    TransitionPreview preview;
    const Transition t = made(length > 0 ? QStringLiteral("wipe") : QString(), length);
    preview.setTransition(t);
    QCOMPARE(preview.tick(), 0);
    preview.setTick(tick);
    const QImage a = samplePicture(QSize(320, 180));
    const QImage b = sampleTransitionPicture(QSize(320, 180));
    // The two out-of-range values select a plain picture; 1.0 itself still goes through the
    // renderer. As the expected image comes from the same renderer, this checks the timing and not
    // the drawing.
    const QImage expected = progress < 0 ? a : progress > 1 ? b : transitionRenderer(t, a, b, progress, 17);
    QCOMPARE(preview.frame(), expected);
}

QTEST_MAIN(TstTransitionDialog)
#include "tst_transitiondialog.moc"
