// The trim editor on two clips of a frame-numbered FFV1 file: the pictures
// it shows are read back as file frame numbers.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/timeline/trimeditor.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// Both the generated video and the project built on it take their length from here. The trim
// limits follow: a clip of 10 frames starting at file frame 20 already shows the last one, 29.
constexpr int kFileFrames = 30;

// The defaults leave room on both sides: the outgoing clip shows file frames 0 to 9 and the
// incoming one 15 to 24, so the cut can roll five frames later or ten earlier without leaving the
// file.
struct Cut
{
    int64_t outIn = 0; // file frame the outgoing clip starts at; -1: no outgoing clip
    int64_t inIn = 15; // file frame the incoming clip starts at; -1: no incoming clip
};

// Outgoing clip 0…9 on the timeline, incoming clip 10…19.
Project twoClips(const QString &file, Cut cut, int32_t *outgoing, int32_t *incoming)
{
    // Only the media entry is kept from the film project. Its clips are cleared so that the ones
    // put below are alone on the timeline, and an absent clip is reported as id 0.
    Project p = filmProject(file, QSize(160, 120), kFileFrames, false);
    p.clips.clear();
    const int32_t media = p.media.first().id;
    *outgoing = cut.outIn >= 0 ? put(p, media, V1, 0, 10, cut.outIn) : 0;
    *incoming = cut.inIn >= 0 ? put(p, media, V1, 10, 10, cut.inIn) : 0;
    return p;
}

// The event is delivered synchronously, so the caller can check its effect at once. The y position
// is fixed at 10 because only horizontal travel matters here, and a release reports no button as
// held.
void sendMouse(QWidget *to, QEvent::Type type, int x)
{
    QMouseEvent e(type, QPointF(x, 10), to->mapToGlobal(QPointF(x, 10)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
}

} // namespace

// The slots share one video file and nothing else: each builds its own project, so trims made in
// one row or test can't shift the numbers expected in another.
class TstTrimEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void moves_data();
    void moves();
    void keysWhateverHasTheFocus_data();
    void keysWhateverHasTheFocus();
    void windowCommitsUnderToolKey();
    void relativeMediaIsReadAgainstTheFolder();

private:
    // The directory has to last for the whole run, since every project made here points at the
    // video inside it.
    TempDataDir m_dir;
    QString m_file;
};

void TstTrimEditor::initTestCase()
{
    // FFV1 is lossless, so the number drawn into each picture survives encoding and can be read
    // back exactly. If making the file fails, Qt Test skips the remaining tests.
    VideoSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.frames = kFileFrames;
    spec.codec = QStringLiteral("ffv1");
    m_file = m_dir.filePath(QStringLiteral("numbered.mkv"));
    QString error;
    QVERIFY2(makeVideo(m_file, spec, &error), qPrintable(error));
}

void TstTrimEditor::moves_data()
{
    // Steps: a signed number moves the cut; "drag:N" drags the outgoing
    // picture N px right; "press-in" presses the incoming picture.
    QTest::addColumn<int64_t>("outIn");
    QTest::addColumn<int64_t>("inIn");
    QTest::addColumn<QStringList>("steps");
    // As the rows use it, 0 is roll, 1 ripples the outgoing end and 2 ripples the incoming start.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("outFrame"); // file frame shown on the outgoing side, -1 for a gap
    QTest::addColumn<int>("inFrame");
    // The x position the drag is now measured from, or -1 when no button was pressed.
    QTest::addColumn<int>("dragX");

    // The outgoing side shows the last frame before the cut, 0 + 10 - 1 = 9, and the incoming side
    // its first, 15. The int64_t casts are needed because the data must match the column type
    // exactly.
    QTest::newRow("both sides open on roll")
        << int64_t(0) << int64_t(15) << QStringList{} << 0 << QStringList{} << 9 << 15 << -1;
    QTest::newRow("roll two frames later")
        << int64_t(0) << int64_t(15) << QStringList{"2"} << 0 << QStringList{"Roll the cut"} << 11 << 17 << -1;
    // The press is at 100 and the move ends at 117. Two frames use up 12 px, so the anchor
    // advances to 112 and the other 5 px count towards the next frame.
    QTest::newRow("a 17 px drag is two frames with 5 px pending")
        << int64_t(0) << int64_t(15) << QStringList{"drag:17"} << 0 << QStringList{"Roll the cut"} << 11 << 17 << 112;
    // No step sets the mode: with nothing to roll against, the editor is expected to open in
    // ripple by itself. One frame less leaves file frame 8 as the last.
    QTest::newRow("a gap after: ripple the outgoing end")
        << int64_t(0) << int64_t(-1) << QStringList{"-1"} << 1 << QStringList{"Ripple trim"} << 8 << -1 << -1;
    // Changing the mode and pressing apply no edit, so one name is expected. The move then trims
    // the incoming start from 15 to 16 and leaves the outgoing picture at 9.
    QTest::newRow("a press on the incoming side turns the ripple round")
        << int64_t(0) << int64_t(15) << QStringList{"mode:1", "press-in", "1"} << 2 << QStringList{"Ripple trim"} << 9
        << 16 << 100;
    QTest::newRow("in roll a press keeps the mode")
        << int64_t(0) << int64_t(15) << QStringList{"press-in"} << 0 << QStringList{} << 9 << 15 << 100;
    // The outgoing clip ends on 20 + 10 - 1 = 29, the last of the 30 frames, so one more is
    // refused and both pictures stay.
    QTest::newRow("rolling past the file's end applies nothing")
        << int64_t(20) << int64_t(15) << QStringList{"1"} << 0 << QStringList{} << 29 << 15 << -1;
}

void TstTrimEditor::moves()
{
    QFETCH(int64_t, outIn);
    QFETCH(int64_t, inIn);
    QFETCH(QStringList, steps);
    QFETCH(int, mode);
    QFETCH(QStringList, edits);
    QFETCH(int, outFrame);
    QFETCH(int, inFrame);
    QFETCH(int, dragX);

    int32_t outgoing = 0, incoming = 0;
    Project project = twoClips(m_file, {outIn, inIn}, &outgoing, &incoming);
    QStringList applied;
    // The editor holds no project of its own here: it reads through the first callback and hands
    // each edit to the second. Both capture locals by reference, so project and applied must be
    // declared before it and outlive it.
    TrimEditor editor([&] { return project; },
                      [&](const Project &next, const QString &what) {
                          project = next;
                          applied << what;
                      },
                      outgoing, incoming);
    auto *outLabel = editor.findChild<QLabel *>(QStringLiteral("trimOutgoing"));
    auto *inLabel = editor.findChild<QLabel *>(QStringLiteral("trimIncoming"));
    QVERIFY(outLabel && inLabel);
    bool refused = false;
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("drag:"))) {
            // No release follows, so the drag is still in progress when dragX is compared below.
            sendMouse(outLabel, QEvent::MouseButtonPress, 100);
            sendMouse(outLabel, QEvent::MouseMove, 100 + step.mid(5).toInt());
        } else if (step == QLatin1String("press-in")) {
            sendMouse(inLabel, QEvent::MouseButtonPress, 100);
        } else if (step.startsWith(QLatin1String("mode:"))) {
            editor.setMode(TrimEditor::Mode(step.mid(5).toInt()));
        } else {
            // A refused move doesn't end the row. It is remembered so that the hint text can be
            // checked afterwards.
            refused |= !editor.moveCut(step.toInt());
        }
    }
    QCOMPARE(int(editor.mode()), mode);
    QCOMPARE(applied, edits);
    QCOMPARE(editor.dragX(), dragX);
    QCOMPARE(frameNumberOf(editor.outgoingPicture()), outFrame);
    QCOMPARE(frameNumberOf(editor.incomingPicture()), inFrame);
    if (inFrame < 0)
        QCOMPARE(inLabel->text(), QStringLiteral("(gap)"));
    // Rolling needs a clip on each side of the cut, so the roll button must be disabled when
    // either is a gap.
    const bool rollOpen = outIn >= 0 && inIn >= 0;
    QCOMPARE(editor.findChild<QPushButton *>(QStringLiteral("trimMode0"))->isEnabled(), rollOpen);
    if (refused && edits.isEmpty())
        QCOMPARE(editor.hintText(),
                 QStringLiteral("The cut cannot go further this way: the file has no more frames there."));

    // The loop runs from two seconds before the cut to two after, frames before 0 showing frame 0.
    editor.findChild<QPushButton *>(QStringLiteral("trimPlay"))->setChecked(true);
    // Taken after the steps, because they may have moved the cut; the loop is expected to centre
    // on its present place.
    const int64_t cut = editor.cutFrame();
    QCOMPARE(editor.playFrame(), cut - 50);
    editor.playTick();
    // The cut lies near frame 10, so the loop starts at a negative frame. Frame 0 is shown
    // instead, which is the outgoing clip's first file frame.
    QCOMPARE(frameNumberOf(editor.outgoingPicture()), outIn >= 0 ? int(outIn) : -1);
    for (int i = 0; i < 100; ++i)
        editor.playTick();
    // One tick plus these hundred take the counter from cut - 50 to cut + 51, just past the end.
    // The next tick both restarts and advances, so it lands on cut - 49, as the very first one
    // did.
    QCOMPARE(editor.playFrame(), cut + 51);
    editor.playTick();
    QCOMPARE(editor.playFrame(), cut - 49);
}

void TstTrimEditor::keysWhateverHasTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("as opened") << QString();
    QTest::newRow("roll key") << QStringLiteral("trimMode0");
    QTest::newRow("ripple key") << QStringLiteral("trimMode1");
    QTest::newRow("nudge key") << QStringLiteral("trimNudge-5");
    QTest::newRow("play key") << QStringLiteral("trimPlay");
}

void TstTrimEditor::keysWhateverHasTheFocus()
{
    QFETCH(QString, focus);
    int32_t outgoing = 0, incoming = 0;
    Project project = twoClips(m_file, {}, &outgoing, &incoming);
    TrimEditor editor([&] { return project; }, [&](const Project &next, const QString &) { project = next; },
                      outgoing, incoming);
    editor.show();
    // Qt reports a focus widget only for the active window, so without this wait the keys could go
    // to the editor itself instead of the chosen button.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    if (!focus.isEmpty())
        editor.findChild<QPushButton *>(focus)->setFocus();
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &editor;
    const int mode = int(editor.mode());
    const int64_t cut = editor.cutFrame();
    QTest::keyClick(target, Qt::Key_Right);
    QCOMPARE(editor.cutFrame(), cut + 1);
    // Shift makes the step five frames: from 10 the cut goes to 11 and then back to 6, which is
    // cut - 4.
    QTest::keyClick(target, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(editor.cutFrame(), cut - 4);
    QCOMPARE(int(editor.mode()), mode); // the arrows move the cut, not the mode
    auto *play = editor.findChild<QPushButton *>(QStringLiteral("trimPlay"));
    // A focused button normally reacts to Space itself. With the play button focused, handling the
    // key twice would toggle it back and fail this check.
    QTest::keyClick(target, Qt::Key_Space);
    QVERIFY(play->isChecked());
    QTest::keyClick(target, Qt::Key_Space);
    QVERIFY(!play->isChecked());
}

void TstTrimEditor::windowCommitsUnderToolKey()
{
    WindowFixture f;
    int32_t outgoing = 0, incoming = 0;
    f.w().undoArea()->commit(twoClips(m_file, {}, &outgoing, &incoming), QStringLiteral("Place"));
    // Counted after the clips are placed, so that only the trims add to it.
    const int before = f.w().undoArea()->history().undoCount();
    f.w().panels()->programMonitor();
    // The playhead is set apart from the cut, so the 10 expected below must come from the clip
    // passed to the tool.
    f.w().panels()->timeline()->setPlayhead(8, false);
    f.w().tools()->openClipTool(QStringLiteral("trimEditor"), outgoing);
    auto *editor = f.w().findChild<TrimEditor *>(QStringLiteral("trimEditor"));
    QVERIFY(editor);
    QCOMPARE(editor->cutFrame(), 10);
    QVERIFY(editor->moveCut(1));
    QVERIFY(editor->moveCut(1));
    // Both moves are committed under one merge key, so they form a single undo step while the clip
    // still grows by two frames, from 10 to 12.
    QCOMPARE(f.w().undoArea()->mergeKey(), QStringLiteral("tool:Roll the cut"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), before + 1);
    QCOMPARE(f.w().undoArea()->project().clip(outgoing)->length, 12);
    f.w().tools()->openClipTool(QStringLiteral("trimEditor"), incoming);
    // Lets pending events run, deferred deletions included, before the editors are counted:
    // opening the tool for another clip must not leave two.
    QTest::qWait(0);
    QCOMPARE(f.w().findChildren<TrimEditor *>(QStringLiteral("trimEditor")).size(), 1);
}

void TstTrimEditor::relativeMediaIsReadAgainstTheFolder()
{
    // A project keeps its media relative to its file; the window gives the folder.
    int32_t outgoing = 0, incoming = 0;
    Project project = twoClips(m_file, {}, &outgoing, &incoming);
    // With only the bare file name left, the pictures can be read only through the folder passed
    // as the editor's last argument.
    project.media.first().path = QFileInfo(m_file).fileName();
    TrimEditor editor([&] { return project; }, [&](const Project &next, const QString &) { project = next; },
                      outgoing, incoming, nullptr, {}, m_dir.path());
    QCOMPARE(frameNumberOf(editor.outgoingPicture()), 9);
    QCOMPARE(frameNumberOf(editor.incomingPicture()), 15);
    // The trimmed project still holds the relative path, so the pictures after an edit need the
    // folder as well.
    QVERIFY(editor.moveCut(2));
    QCOMPARE(frameNumberOf(editor.outgoingPicture()), 11);
    QCOMPARE(frameNumberOf(editor.incomingPicture()), 17);
}

QTEST_MAIN(TstTrimEditor)
#include "tst_trimeditor.moc"
