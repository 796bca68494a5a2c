// Whole-clip actions of the effect controls: paste with keys moved by the in
// points, reset, and saving an effect pack the library's reader opens again.
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/library/effectpack.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Drives an effect controls panel with scripted dialogs and checks what it emits. Bench puts the
// panel on a context whose text, save and question dialogs are answered from plain fields, and it
// records the changed and message signals. A test fills the project, hands it to the panel with a
// selection, triggers an action and reads the outcome from the last recorded edit; the bench's own
// project stays as the "before" side of the comparison. The dialog fields have to be set before
// the action, because the callbacks read them while it runs. Packs are written to a temporary
// folder and found again through My effects by id.
struct Bench
{
    // Declared first so that it is destroyed last: members go in reverse order, and the My effects
    // folder used by the context and the panel lies inside this directory.
    TempDataDir dir;
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    QString typedName;
    bool typedOk = true;
    // The path the panel offered in the save dialog. It is recorded before the answer is chosen,
    // so it can be checked for a cancelled save too.
    QString proposal;
    QString chosen; // "" cancels; "<proposal>" answers inside dir with the proposal's file name
    QStringList warnings;
    // Declared before the two spies, which are built on its raw pointer, so both of them are gone
    // before the panel is destroyed.
    std::unique_ptr<EffectControls> panel;
    // The tests read the recorded arguments by position: 0 is the edited project, 1 the name of
    // the undo step, 2 the merge key.
    std::unique_ptr<QSignalSpy> edits;
    std::unique_ptr<QSignalSpy> messages;
    Project project;

    // The callbacks capture this, so a Bench has to stay where it was built; moving one would
    // leave the dialogs reading the old object. The context gets its callbacks before the panel
    // gets the context.
    Bench()
    {
        // Each Bench has a My effects folder of its own, so the user's folder plays no part and
        // the counts of installed packs start from nothing.
        context->setMyEffects(MyEffects::at(dir.subdir(QStringLiteral("mine"))));
        context->registerTextAsker([this](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
            *ok = typedOk;
            return typedName;
        });
        context->registerSaveFileChooser([this](QWidget *, const QString &, const QString &folder, const QString &) -> QString {
            // Despite the parameter's name this is a whole path, with the proposed file name at
            // its end.
            proposal = folder;
            // Keeps the proposed file name but swaps its folder: a proposal of Documents/etc
            // passwd.jvpxf is answered with out/etc passwd.jvpxf, so the test leaves the real
            // Documents folder alone.
            if (chosen == QLatin1String("<proposal>"))
                return dir.subdir(QStringLiteral("out")) + QLatin1Char('/') + QFileInfo(folder).fileName();
            return chosen;
        });
        context->registerQuestionAsker([this](QWidget *, const QString &title, const QString &text, int, int) {
            // Refusals arrive as questions. They are kept as "title: text" and answered with 0 at
            // once, so no dialog waits for a user.
            warnings.append(title + QStringLiteral(": ") + text);
            return 0;
        });
        panel = std::make_unique<EffectControls>();
        panel->setContext(context);
        // The spies are attached after setContext(), so nothing emitted while the panel was being
        // set up counts as an edit or a message.
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
        messages = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::message);
    }
    QString lastMessage() const { return messages->isEmpty() ? QString() : messages->last().at(0).toString(); }
    // Needs at least one recorded edit, since QList::last() must not be called on an empty list.
    // That is why tests which may end without an edit look at the count first.
    Project lastEdit() const { return qvariant_cast<Project>(edits->last().at(0)); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared and uses a slot ending in _data as
// the source of rows for its namesake. Each test, and each row of one, builds a new Bench, so
// nothing carries over.
class TestEffectControlsPack : public QObject
{
    Q_OBJECT
private slots:
    void pasteMovesKeysByInPoints_data();
    void pasteMovesKeysByInPoints();
    void pasteSkipsLockedAndKeepsText();
    void resetTakesLookAndSoundBack();
    void savePackNames_data();
    void savePackNames();
    void savePackRefusals();
    void shopMotionPackOnAMotionClip();
    void uninstalledPackSaysSo();
    void applyingAPack_data();
    void applyingAPack();
};

// Keys are counted in frames of the source, so pasting has to keep a key's distance from the in
// point: expected = 100 - sourceIn + targetIn. For the first row that is 100 - 50 + 80 = 130, for
// the second 100 - 50 + 10 = 60; in both the key stays 50 frames after the in point.
void TestEffectControlsPack::pasteMovesKeysByInPoints_data()
{
    QTest::addColumn<int>("sourceIn");
    QTest::addColumn<int>("targetIn");
    QTest::addColumn<int>("expected");
    QTest::newRow("later in point") << 50 << 80 << 130;
    QTest::newRow("earlier in point") << 50 << 10 << 60;
    QTest::newRow("same") << 30 << 30 << 100;
}

void TestEffectControlsPack::pasteMovesKeysByInPoints()
{
    QFETCH(int, sourceIn);
    QFETCH(int, targetIn);
    QFETCH(int, expected);
    Bench b;
    const int32_t media = addFile(b.project, 1000, true, false);
    const int32_t from = put(b.project, media, V1, 0, 100, sourceIn);
    const int32_t to = put(b.project, media, V2, 200, 100, targetIn);
    // The key sits at source frame 100, not at the 100th frame of the clip: with an in point of 50
    // it lies halfway through the 100 frames shown.
    b.project.clip(from)->fx->params[Opacity].setAnimated(true, 100);
    b.panel->setProject(b.project, {from});
    b.panel->copyAttributes();
    // The selection moves to the other clip between copy and paste, so the copied attributes have
    // to outlive a new setProject().
    b.panel->setProject(b.project, {to});
    b.panel->pasteAttributes();
    QCOMPARE(b.edits->size(), 1);
    QCOMPARE(b.edits->last().at(1).toString(), QStringLiteral("Paste attributes"));
    const QList<Keyframe> keys = b.lastEdit().clip(to)->fx->params[Opacity].keys;
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.first().frame, int64_t(expected));
}

// One selection holds both an open and a locked target. The paste has to go through for the open
// clip instead of being refused as a whole, and the target's own text is not part of what is
// pasted.
void TestEffectControlsPack::pasteSkipsLockedAndKeepsText()
{
    Bench b;
    const int32_t media = addFile(b.project, 1000, true, false);
    const int32_t from = put(b.project, media, V1, 0, 100);
    const int32_t open = put(b.project, media, V2, 200, 100);
    const int32_t locked = put(b.project, media, V1, 400, 100);
    b.project.clip(from)->fx->params[Blur].value = 7;
    b.project.clip(from)->fx->text = QStringLiteral("from");
    b.project.clip(open)->fx->text = QStringLiteral("kept");
    b.panel->setProject(b.project, {from});
    b.panel->copyAttributes();
    // The locked clip sits on the copied clip's track: lock it after copying.
    lock(b.project, V1);
    // This call hands over the new selection and the lock just set as well; the panel last saw the
    // project with the track still unlocked.
    b.panel->setProject(b.project, {open, locked});
    b.panel->pasteAttributes();
    const Project after = b.lastEdit();
    QCOMPARE(after.clip(open)->fx->params[Blur].value, 7.0);
    QCOMPARE(after.clip(open)->fx->text, QStringLiteral("kept"));
    // Compared with the clip's value before the paste rather than with a number, so the check
    // holds whatever the default blur is.
    QCOMPARE(after.clip(locked)->fx->params[Blur].value, b.project.clip(locked)->fx->params[Blur].value);
}

// The third clip covers the same frames but is not selected, so it shows that the reset goes by
// selection and not by time.
void TestEffectControlsPack::resetTakesLookAndSoundBack()
{
    Bench b;
    const int32_t media = addFile(b.project, 1000);
    const int32_t picture = put(b.project, media, V1, 0, 100);
    const int32_t sound = put(b.project, media, A1, 0, 100);
    const int32_t other = put(b.project, media, V2, 0, 100);
    // The blur gets both a key and a plain value, because a reset has to undo the two together;
    // the whole parameter is compared below.
    b.project.clip(picture)->fx->params[Blur].setAnimated(true, 10);
    b.project.clip(picture)->fx->params[Blur].value = 5;
    b.project.clip(sound)->fx->params[Volume].value = -12;
    b.project.clip(sound)->fx->pitch = 3;
    b.project.clip(other)->fx->params[Blur].value = 4;
    b.panel->setProject(b.project, {picture, sound});
    b.panel->findChild<QToolButton *>(QStringLiteral("resetAll"))->click();
    QCOMPARE(b.edits->size(), 1);
    QCOMPARE(b.edits->last().at(1).toString(), QStringLiteral("Reset effects"));
    // A reset carries an empty merge key, whereas a value edit names the value it changes.
    QCOMPARE(b.edits->last().at(2).toString(), QString());
    const Project after = b.lastEdit();
    // The expected look comes from resetLook() on a new Animation, so the test need not repeat the
    // default values and follows them if they change.
    Animation fresh;
    fresh.resetLook();
    QCOMPARE(after.clip(picture)->fx->params[Blur], fresh.params[Blur]);
    QCOMPARE(after.clip(sound)->fx->params[Volume].value, 0.0);
    QVERIFY(after.clip(sound)->fx->params[Volume].keys.isEmpty());
    QCOMPARE(after.clip(sound)->fx->pitch, 0);
    QCOMPARE(after.clip(other)->fx->params[Blur].value, 4.0);
}

// Characters that cannot stand in a file name become spaces, runs of them shrink to one, and
// leading dots and spaces go. "Show: part 1/2" thus gives "Show part 1 2", while ".." leaves
// nothing and falls back to "My effect".
void TestEffectControlsPack::savePackNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("separators") << QStringLiteral("Show: part 1/2") << QStringLiteral("Show part 1 2.jvpxf");
    QTest::newRow("climbing") << QStringLiteral("../../etc/passwd") << QStringLiteral("etc passwd.jvpxf");
    QTest::newRow("only dots") << QStringLiteral("..") << QStringLiteral("My effect.jvpxf");
    QTest::newRow("specials") << QStringLiteral("a*b?c\"d<e>f|g\\h") << QStringLiteral("a b c d e f g h.jvpxf");
}

void TestEffectControlsPack::savePackNames()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    Bench b;
    const int32_t media = addFile(b.project, 1000, true, false);
    const int32_t clip = put(b.project, media, V1, 0, 100);
    b.project.clip(clip)->fx->params[Blur].value = 6;
    b.panel->setProject(b.project, {clip});
    // Both answers must be in place before the click: the name dialog, the save dialog and the
    // writing all run inside click().
    b.typedName = name;
    b.chosen = QStringLiteral("<proposal>");
    b.panel->findChild<QToolButton *>(QStringLiteral("savePack"))->click();
    const QFileInfo proposal(b.proposal);
    QCOMPARE(proposal.fileName(), fileName);
    // The typed name may only affect the last part of the path. Even "../../etc/passwd" has to be
    // offered directly in the Documents folder.
    QCOMPARE(proposal.absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
    const QString written = b.dir.subdir(QStringLiteral("out")) + QLatin1Char('/') + fileName;
    // Checked before the file is looked at, so that a failed save prints the panel's own reason.
    QVERIFY2(b.warnings.isEmpty(), qPrintable(b.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(b.lastMessage(), QStringLiteral("Saved %1: it is also in Presets under My effects").arg(fileName));
    // Exactly one file: neither a temporary file nor a second copy may be left beside the pack.
    QCOMPARE(QDir(b.dir.subdir(QStringLiteral("out"))).entryList(QDir::Files), QStringList{fileName});
    // The library's reader opens what was written, and My effects lists it.
    QFile f(written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    EffectPack back;
    QString why;
    QVERIFY2(EffectPack::fromBytes(f.readAll(), &back, &why), qPrintable(why));
    // Cleaning applies to the file name only. The pack keeps the name as typed, merely trimmed, so
    // the row ".." writes My effect.jvpxf with a pack named "..".
    QCOMPARE(back.name, name.trimmed());
    QCOMPARE(back.anim.params[Blur].value, 6.0);
    // Saving also installs the pack, which is what the message promises; the list was empty
    // before.
    QCOMPARE(b.context->myEffects()->installed().size(), 1);
    // Saving reads the clip but does not change the project, so it must not add an undo step.
    QVERIFY(b.edits->isEmpty());
}

// The steps share one Bench, so warnings and installed packs add up from one to the next. The
// counts checked further down depend on the order of the steps.
void TestEffectControlsPack::savePackRefusals()
{
    Bench b;
    const int32_t media = addFile(b.project, 1000, true, false);
    const int32_t plain = put(b.project, media, V1, 0, 100);
    const int32_t styled = put(b.project, media, V2, 0, 100);
    b.project.clip(styled)->fx->params[Blur].value = 6;

    b.panel->setProject(b.project, {});
    // With a path and a name passed in, no dialog is needed; the save to Loud.JVPXF below succeeds
    // although the scripted save dialog would cancel.
    b.panel->saveAsEffectPack(b.dir.filePath(QStringLiteral("x.jvpxf")), QStringLiteral("x"));
    QCOMPARE(b.lastMessage(), QStringLiteral("Select a clip on the timeline first"));

    b.panel->setProject(b.project, {plain});
    b.panel->saveAsEffectPack(b.dir.filePath(QStringLiteral("x.jvpxf")), QStringLiteral("x"));
    QCOMPARE(b.lastMessage(), QStringLiteral("This clip has no effects to save yet"));
    QVERIFY(!QFile::exists(b.dir.filePath(QStringLiteral("x.jvpxf"))));

    // A cancelled name or file writes nothing.
    b.panel->setProject(b.project, {styled});
    // Three ways to back out, each one step further: the name dialog is cancelled, then confirmed
    // with only spaces, then given a real name with the save dialog cancelled. The single check on
    // installed() covers all three.
    b.typedOk = false;
    b.panel->saveAsEffectPack();
    b.typedOk = true;
    b.typedName = QStringLiteral("   ");
    b.panel->saveAsEffectPack();
    b.typedName = QStringLiteral("Look");
    b.chosen.clear();
    b.panel->saveAsEffectPack();
    QVERIFY(b.context->myEffects()->installed().isEmpty());

    // An extension in capitals is kept as it is.
    const QString capitals = b.dir.filePath(QStringLiteral("Loud.JVPXF"));
    // The test for the extension has to ignore case, or the file would end up as Loud.JVPXF.jvpxf.
    b.panel->saveAsEffectPack(capitals, QStringLiteral("Loud"));
    QVERIFY(QFileInfo(capitals).isFile());
    QVERIFY(!QFile::exists(capitals + QStringLiteral(".jvpxf")));

    // Never through a link, nor over a folder.
    const QString victim = b.dir.filePath(QStringLiteral("victim"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("keep");
    v.close();
    const QString link = b.dir.filePath(QStringLiteral("link.jvpxf"));
    // If the save followed the link, it would replace the contents of victim; the word "keep" read
    // back below shows that it did not.
    QVERIFY(QFile::link(victim, link));
    b.panel->saveAsEffectPack(link, QStringLiteral("Linked"));
    // A real folder whose name already ends in the pack extension, so the path is taken as it
    // stands and meets the folder.
    const QString folder = b.dir.subdir(QStringLiteral("folder.jvpxf"));
    b.panel->saveAsEffectPack(folder, QStringLiteral("Folder"));
    // One warning for the link and one for the folder. The earlier refusals came as messages, so
    // they do not count here.
    QCOMPARE(b.warnings.size(), 2);
    QVERIFY(b.warnings.first().startsWith(QStringLiteral("Save as an effect pack: ")));
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("keep"));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(b.edits->isEmpty());
}

// A clip is expected to change only where the pack carries its kind and the clip is selected. With
// a picture pack and only the sound clip selected, both conditions fail for one clip or the other,
// so the message explains why nothing happened.
void TestEffectControlsPack::applyingAPack_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("selectPicture");
    QTest::addColumn<bool>("selectSound");
    QTest::addColumn<bool>("pictureChanged");
    QTest::addColumn<bool>("soundChanged");
    QTest::addColumn<QString>("message");
    const QString applied = QStringLiteral("Applied: Warm fade");
    const QString pictureOnly = QStringLiteral("Warm fade has nothing for this clip: it carries only picture effects");
    QTest::newRow("picture pack, both selected") << true << false << true << true << true << false << applied;
    QTest::newRow("picture and sound pack") << true << true << true << true << true << true << applied;
    QTest::newRow("sound pack, both selected") << false << true << true << true << false << true << applied;
    QTest::newRow("picture pack on a sound clip") << true << false << false << true << false << false << pictureOnly;
    QTest::newRow("nothing selected") << true << true << false << false << false << false
                                      << QStringLiteral("Select a clip on the timeline first");
}

// A pack lands on the selected clips as one edit (one undo step), its keys
// fitted into the clip; a pack with nothing for the clip changes nothing.
void TestEffectControlsPack::applyingAPack()
{
    QFETCH(bool, video);
    QFETCH(bool, audio);
    QFETCH(bool, selectPicture);
    QFETCH(bool, selectSound);
    QFETCH(bool, pictureChanged);
    QFETCH(bool, soundChanged);
    QFETCH(QString, message);
    Bench b;
    EffectPack pack;
    pack.id = QStringLiteral("user:warm");
    pack.name = QStringLiteral("Warm fade");
    // These flags decide what lands, not the parameters set below: the pack always holds Volume
    // -12, yet a pack with audio off must leave a selected sound clip alone.
    pack.video = video;
    pack.audio = audio;
    pack.length = 100;
    pack.anim.params[Opacity].setAnimated(true, 0);
    // Replaces the key made by setAnimated() with a fade over the whole pack: value 0 at frame 0
    // and 100 at frame 99, the last of its 100 frames.
    pack.anim.params[Opacity].keys = {{0, 0}, {99, 100}};
    pack.anim.params[Volume].value = -12;
    QString why;
    // Writing with the library passed in also installs the pack, which is how applyLook() can find
    // it by id.
    QVERIFY2(pack.write(b.dir.subdir(QStringLiteral("out")) + QStringLiteral("/warm.jvpxf"),
                        b.context->myEffects().get(), &why),
             qPrintable(why));
    const int32_t media = addFile(b.project, 1000);
    const int32_t picture = put(b.project, media, V1, 0, 50, 10);
    const int32_t sound = put(b.project, media, A1, 0, 50, 10);
    QSet<int32_t> selection;
    if (selectPicture)
        selection.insert(picture);
    if (selectSound)
        selection.insert(sound);
    b.panel->setProject(b.project, selection);
    // Drops anything setProject() may have emitted, so the count below belongs to applyLook()
    // alone.
    b.edits->clear();
    b.panel->applyLook(pack.id);
    QCOMPARE(b.lastMessage(), message);
    // One edit even when both clips change, so a single undo takes the whole pack back.
    QCOMPARE(b.edits->size(), pictureChanged || soundChanged ? 1 : 0);
    if (b.edits->isEmpty())
        return;
    QCOMPARE(b.edits->last().at(1).toString(), QStringLiteral("Effect pack: Warm fade"));
    const Project after = b.lastEdit();
    // Compares whole clips with their state before, so a change in any compared field of a clip
    // that should be left alone is caught, not just one in Opacity or Volume.
    QCOMPARE(!(*after.clip(picture) == *b.project.clip(picture)), pictureChanged);
    QCOMPARE(!(*after.clip(sound) == *b.project.clip(sound)), soundChanged);
    if (pictureChanged) {
        // 100 pack frames squeezed into the 50-frame clip from its in point.
        const auto &keys = after.clip(picture)->fx->params[Opacity].keys;
        // The clip shows source frames 10 to 59 (in point 10, 50 frames). The pack's frame 0 goes
        // to 10 and its last frame, 99, to 59, so the fade ends exactly on the clip's last frame.
        QCOMPARE(keys.first().frame, int64_t(10));
        QCOMPARE(keys.last().frame, int64_t(59));
    }
    if (soundChanged)
        QCOMPARE(after.clip(sound)->fx->params[Volume].value, -12.0);
}

void TestEffectControlsPack::shopMotionPackOnAMotionClip()
{
    // A motion graphic on the timeline, and a shop pack naming another by its place only.
    Bench b;
    EffectPack pack;
    pack.id = QStringLiteral("shop:lantern:0");
    pack.name = QStringLiteral("Lantern");
    pack.video = true;
    pack.kind = QStringLiteral("motion");
    // The pack gives no graphic number, only a category and a position in it; applying it has to
    // turn the two into the number stored in overlay.
    pack.motionCategory = 3;
    pack.motionVariant = 0;
    QString why;
    QVERIFY2(pack.write(b.dir.subdir(QStringLiteral("out")) + QStringLiteral("/lantern.jvpxf"),
                        b.context->myEffects().get(), &why),
             qPrintable(why));
    int first = 0;
    // Only the out parameter matters here: it receives the first graphic of category 3, the one
    // that position 0 stands for.
    MotionGraphics::kindsIn(3, &first);
    // Starts the clip on a different graphic, or applying the pack would change nothing visible: 1
    // if the pack's graphic is 0, otherwise 0.
    const int before = first == 0 ? 1 : 0;
    Media graphic;
    graphic.generator = QStringLiteral("motion");
    graphic.hasVideo = true;
    const int32_t clip = put(b.project, b.project.addMedia(graphic), V1, 0, 100);
    b.project.clip(clip)->fx->overlay = before;
    // The clip begins with the sample words of its old graphic, so the test can tell whether the
    // words were exchanged along with the graphic.
    b.project.clip(clip)->fx->text = MotionGraphics::sampleText(before);
    b.panel->setProject(b.project, {clip});
    b.panel->applyLook(pack.id);
    QCOMPARE(b.lastMessage(), QStringLiteral("Applied: Lantern"));
    const Clip &after = *b.lastEdit().clip(clip);
    // It shows the pack's graphic with that graphic's own words.
    QCOMPARE(after.fx->overlay, first);
    QCOMPARE(after.fx->text, MotionGraphics::sampleText(first));
}

// A pack uninstalled while its card is shown says so when it is used, and changes nothing.
void TestEffectControlsPack::uninstalledPackSaysSo()
{
    Bench b;
    EffectPack pack;
    pack.id = QStringLiteral("shop:gone:0");
    pack.name = QStringLiteral("Gone");
    pack.video = true;
    pack.length = 10;
    pack.anim.params[Opacity].value = 50;
    QString why;
    QVERIFY2(pack.write(b.dir.subdir(QStringLiteral("out")) + QStringLiteral("/gone.jvpxf"),
                        b.context->myEffects().get(), &why),
             qPrintable(why));
    const int32_t clip = put(b.project, addFile(b.project, 1000), V1, 0, 50);
    b.panel->setProject(b.project, {clip});
    b.edits->clear();
    // Shows that the pack really was installed; without this the check after remove() would also
    // pass for a pack that never got there.
    QVERIFY(b.context->myEffects()->find(pack.id));
    b.context->myEffects()->remove(pack.id); // as the marketplace's Uninstall does
    QVERIFY(!b.context->myEffects()->find(pack.id));
    // The panel still receives the old id, as it would from a card left on screen, so the lookup
    // has to happen when the pack is used.
    b.panel->applyLook(pack.id);
    QCOMPARE(b.lastMessage(),
             QStringLiteral("This effect pack is no longer in My effects: it was uninstalled or its file removed."));
    QVERIFY(b.edits->isEmpty());
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestEffectControlsPack)
#include "tst_effectcontrolspack.moc"
