// The effect controls: groups by clip kind, pages, folding and its file,
// display offsets and the edits of the keyframe rows.
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/scrublabel.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Gives each test its own data folder, so folding saved by one test does not reach another. The
// folder is declared before the context and is therefore destroyed after it.
struct Fixture
{
    TempDataDir dir;
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();

    Fixture() { context->setMyEffects(MyEffects::at(dir.subdir(QStringLiteral("effects")))); }
    QString foldingFile() const { return dir.filePath(QStringLiteral("effect-controls-groups.json")); }
    // Panels made from one fixture share its context and data folder, so a second panel starts
    // with the folding the first one saved. The caller owns the panel.
    std::unique_ptr<EffectControls> panel() const
    {
        auto p = std::make_unique<EffectControls>();
        p->setContext(context);
        return p;
    }
};

// A project with the ids of its two clips. The ids are 0 until shot() has placed the clips, and 0
// is also what the panel returns for no clip.
struct Shot
{
    Project project;
    int32_t video = 0;
    int32_t sound = 0;
};

// A clip of the generator on V1 from frame 100 to 200, with a linked sound clip below.
Shot shot(const QString &generator = QString(), QSize mediaSize = QSize())
{
    Shot s;
    Media m;
    m.path = QStringLiteral("/media/take.mov");
    m.generator = generator;
    m.hasVideo = true;
    m.hasAudio = true;
    m.size = mediaSize;
    m.durationUs = 40000000;
    const int32_t media = s.project.addMedia(m);
    // Picture and sound come from one media and share the last argument, which links them. A clip
    // put without it, as in shownClipsPagesAndTarget, stays unlinked.
    s.video = put(s.project, media, V1, 100, 100, 0, 7);
    s.sound = put(s.project, media, A1, 100, 100, 0, 7);
    return s;
}

// The shot with its opacity keyed from 0 at frame 0 to 100 at frame 100, shown
// in the panel at 600 x 800.
Shot showFadingIn(EffectControls &panel)
{
    Shot s = shot();
    // Keyframes count from the start of the clip, and this ramp makes opacity equal to the clip's
    // frame. With the clip at 100, a playhead at 150 shows 50 and one at 170 shows 70.
    s.project.clip(s.video)->fx->params[Opacity].keys = {Keyframe{0, 0}, Keyframe{100, 100}};
    panel.resize(600, 800);
    panel.show();
    panel.setProject(s.project, {s.video});
    return s;
}

// The panel names each number box after its parameter id. The result is null if there is no such
// box.
QDoubleSpinBox *box(EffectControls &panel, int id)
{
    return panel.findChild<QDoubleSpinBox *>(QStringLiteral("value%1").arg(id));
}

// Finds a button by its place in the row, since the buttons are not told apart by name. A
// parameter with no row of its own is looked up among the color wheels. The order listed here must
// match the order in which the rows create their buttons.
QToolButton *button(EffectControls &panel, int id, const QString &icon)
{
    QWidget *row = panel.findChild<QWidget *>(QStringLiteral("param%1").arg(id));
    if (!row)
        row = panel.findChild<QWidget *>(QStringLiteral("wheel%1").arg(id));
    const QList<QToolButton *> buttons = row ? row->findChildren<QToolButton *>() : QList<QToolButton *>();
    const QStringList order = {QStringLiteral("stopwatch"), QStringLiteral("keyPrev"), QStringLiteral("keyframe"),
                               QStringLiteral("keyNext")};
    // Rows put the stopwatch first, then previous, key and next (number rows add the box between).
    const int at = int(order.indexOf(icon));
    // An icon that is not in the list gives -1 and a short or absent row gives too few buttons;
    // both end in null. The number box is no QToolButton, so it does not shift the places.
    return at >= 0 && at < buttons.size() ? buttons.at(at) : nullptr;
}

// The changed signal carries the edited project as its first argument. The spy must hold at least
// one signal, so callers check the count first.
Project lastProject(const QSignalSpy &spy)
{
    return spy.last().at(0).value<Project>();
}

} // namespace

// Tests drive the panel as the window would: hand it a project and a selection, make an edit, and
// read the result from the changed signal or from the panel's own project.
class TstEffectControls : public QObject
{
    Q_OBJECT

private slots:
    void groupsFollowTheClipKind_data();
    void groupsFollowTheClipKind();
    void shownClipsPagesAndTarget();
    void libraryTargetAndWayBack();
    void foldingAndItsFile();
    void displayOffsets_data();
    void displayOffsets();
    void scrubLabelDrags_data();
    void scrubLabelDrags();
    void keyOperations_data();
    void keyOperations();
    void playheadRefreshesOnlyShownControls();
    void refreshLaysNothingOutAgain();
    void handedProjectStaysShared();
    void copyWithoutClipLeavesNothing();
    void showRowScrollsItIntoView();
};

// shown and hidden list only the groups that matter for a row; a group in neither list is not
// checked.
void TstEffectControls::groupsFollowTheClipKind_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QString camera = QStringLiteral("3D camera");
    const QString motion = QStringLiteral("Motion");
    const QString green = QStringLiteral("Green screen and background removal");
    const QString sound = QStringLiteral("Sound");
    const QString title = QStringLiteral("3D title");
    QTest::newRow("media file with its sound")
        << QString() << true << QStringList{motion, QStringLiteral("Color wheels"), green, sound}
        << QStringList{camera, title, QStringLiteral("Particles")};
    // The camera keeps the sound group but loses the common picture groups, unlike the visual
    // effect and the title, which keep Motion.
    QTest::newRow("3D camera") << QStringLiteral("camera") << true << QStringList{camera, sound}
                               << QStringList{motion, QStringLiteral("Opacity"), QStringLiteral("Masks"), green};
    QTest::newRow("visual effect: the common groups")
        << QStringLiteral("vfx") << true << QStringList{motion, QStringLiteral("Masks")}
        << QStringList{camera, green, title};
    QTest::newRow("title") << QStringLiteral("text") << true << QStringList{title, motion}
                           << QStringList{camera, green};
    // With a capital C the name matches no generator, so the clip is treated like a media file and
    // gets the green screen group.
    QTest::newRow("generator names compare exactly")
        << QStringLiteral("Camera") << true << QStringList{motion, green} << QStringList{camera};
    QTest::newRow("sound alone") << QString() << false << QStringList{sound} << QStringList{motion, camera, green};
}

void TstEffectControls::groupsFollowTheClipKind()
{
    QFETCH(QString, generator);
    QFETCH(bool, picture);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    Fixture f;
    auto panel = f.panel();
    const Shot s = shot(generator);
    // The sound clip is selected in every row; picture only decides whether the video clip joins
    // it. Without a picture clip its id reads 0.
    panel->setProject(s.project, picture ? QSet<int32_t>{s.sound, s.video} : QSet<int32_t>{s.sound});
    QCOMPARE(panel->pictureClipId(), picture ? s.video : 0);
    QCOMPARE(panel->soundClipId(), s.sound);
    for (const QString &t : shown)
        QVERIFY2(panel->isGroupShown(t), qPrintable(t));
    for (const QString &t : hidden)
        QVERIFY2(!panel->isGroupShown(t), qPrintable(t));
    // Headings stay in registration order whatever is shown.
    const QStringList titles = panel->groupTitles();
    QVERIFY(titles.indexOf(QStringLiteral("3D camera")) < titles.indexOf(QStringLiteral("Motion")));
    QVERIFY(titles.indexOf(QStringLiteral("Motion")) < titles.indexOf(QStringLiteral("Sound")));
}

// Follows one panel through a series of selections. Which page and mask are shown depends on
// whether the picture clip stays the same between two calls of setProject, so the order of the
// steps matters.
void TstEffectControls::shownClipsPagesAndTarget()
{
    Fixture f;
    auto panel = f.panel();
    QVERIFY(panel->showsLibrary());
    Shot s = shot();
    // Uses the same media as the shot, so the two picture clips differ in id, track and place but
    // not in name.
    const int32_t other = put(s.project, s.project.clip(s.video)->media, V2, 0, 50);
    panel->setProject(s.project, {s.video, s.sound});
    QVERIFY(!panel->showsLibrary());
    QCOMPARE(panel->clipName(), QStringLiteral("take.mov"));
    QCOMPARE(panel->targetText(), QStringLiteral("Applies to: take.mov (V1)"));

    // Sets both things the panel must keep. The next call drops the sound clip from the selection
    // but leaves the picture clip, so the mask and the library page stay.
    panel->setCurrentMask(2);
    panel->showLibrary(true);
    panel->setProject(s.project, {s.video});
    QVERIFY(panel->showsLibrary()); // the same clip keeps the page the user left
    QCOMPARE(panel->currentMask(), 2);
    panel->setProject(s.project, {other, s.sound});
    // A different picture clip counts as a new start: the controls come back and the mask returns
    // to 0, as a mask number chosen for one clip says nothing about another.
    QVERIFY(!panel->showsLibrary());
    QCOMPARE(panel->currentMask(), 0);
    // The earliest selected clip comes first: the V2 clip at frame 0, and an unlinked sound clip.
    QCOMPARE(panel->pictureClipId(), other);
    QCOMPARE(panel->soundClipId(), s.sound);

    panel->setProject(s.project, {s.sound});
    QCOMPARE(panel->targetText(), QStringLiteral("Applies to the sound of: take.mov"));
    panel->setProject(s.project, {});
    QVERIFY(panel->showsLibrary());
    QCOMPARE(panel->targetText(),
             QStringLiteral("No clip selected: titles, particles and the camera are added at the playhead"));

    // A clip whose media is gone: empty name, the groups of a media file.
    Project gone = s.project;
    // Only the copy loses its media. The clip in it still refers to an id that no longer resolves,
    // and the panel has to cope with that.
    gone.media.clear();
    panel->setProject(gone, {s.video});
    QCOMPARE(panel->clipName(), QString());
    QCOMPARE(panel->kindMask(), EffectControls::kMediaBit);
}

void TstEffectControls::libraryTargetAndWayBack()
{
    Fixture f;
    auto panel = f.panel();
    EffectsLibrary *library = panel->library();
    auto *back = library->findChild<QToolButton *>(QStringLiteral("backToControls"));
    QVERIFY(back);
    Shot s = shot();

    struct Step
    {
        QSet<int32_t> selection;
        QString target;
        bool wayBack;
    };
    // A picture clip, a sound clip and no clip, in that order. The last one comes after the others
    // so that a target text or a way back left over from them would be noticed.
    const Step steps[] = {
        {{s.video}, QStringLiteral("Applies to: take.mov (V1)"), true},
        {{s.sound}, QStringLiteral("Applies to the sound of: take.mov"), true},
        {{}, QStringLiteral("No clip selected: titles, particles and the camera are added at the playhead"), false},
    };
    for (const Step &step : steps) {
        panel->setProject(s.project, step.selection);
        // Selecting a clip turns to the controls, so the library has to be asked for again in each
        // step.
        panel->showLibrary(true);
        QVERIFY(panel->showsLibrary());
        QCOMPARE(library->targetText(), step.target);
        QCOMPARE(library->showsBackButton(), step.wayBack);
        // The way back reaches the controls only when a clip is shown.
        back->click();
        // With a clip the click leaves the library. With none it must stay, as there are no
        // controls to go back to.
        QCOMPARE(panel->showsLibrary(), !step.wayBack);
        QCOMPARE(library->targetText(), step.target);
    }

    // An empty line shows no way back; the window's own library has neither.
    library->setTargetText(QString());
    QVERIFY(!library->showsBackButton());
    EffectsLibrary standalone(nullptr, 1);
    // A library made on its own takes no target line: the text stays empty even after it is set.
    standalone.setTargetText(QStringLiteral("Applies to: take.mov (V1)"));
    QCOMPARE(standalone.targetText(), QString());
    QVERIFY(!standalone.showsBackButton());
    QVERIFY(!standalone.findChild<QToolButton *>(QStringLiteral("backToControls")));
}

// Folding must outlive the panel, so each panel here lives in its own scope: the first is gone
// before the file is read, and the second before the file is overwritten.
void TstEffectControls::foldingAndItsFile()
{
    Fixture f;
    const Shot s = shot();
    {
        auto panel = f.panel();
        panel->setProject(s.project, {s.video});
        // isHidden tells a folded row from a panel that is not on screen. This panel is not shown,
        // so isVisible would be false either way.
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("maskPath"))->isHidden());
        QLabel *heading = nullptr;
        for (QLabel *l : panel->findChildren<QLabel *>(QStringLiteral("cardTitle"))) {
            // All headings share one object name, and their text carries an arrow and capitals.
            // The group property holds the plain title.
            if (l->property("group").toString() == QLatin1String("Masks"))
                heading = l;
        }
        QVERIFY(heading);
        // The arrow pointing down marks an open group, and the one pointing right, checked below,
        // a folded one.
        QCOMPARE(heading->text(), QString(QChar(0x25BE)) + QStringLiteral("  MASKS"));
        // Only the left button folds.
        QTest::mouseClick(heading, Qt::RightButton);
        QVERIFY(!panel->isGroupFolded(QStringLiteral("Masks")));
        QTest::mouseClick(heading, Qt::LeftButton);
        QVERIFY(panel->isGroupFolded(QStringLiteral("Masks")));
        QCOMPARE(heading->text(), QString(QChar(0x25B8)) + QStringLiteral("  MASKS"));
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("maskPath"))->isHidden());
        // Folded and shown are separate: a group belongs to the clip's kind whether or not its
        // rows are folded away.
        QVERIFY(panel->isGroupShown(QStringLiteral("Masks")));
    }
    QFile file(f.foldingFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("folded")).toArray(),
             QJsonArray{QStringLiteral("Masks")});
    file.close();
    {
        auto again = f.panel();
        QVERIFY(again->isGroupFolded(QStringLiteral("Masks")));
        again->openGroup(QStringLiteral("Masks"));
        QVERIFY(!again->isGroupFolded(QStringLiteral("Masks")));
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Titles that no group has. They must be passed over, with every group left open.
    file.write(R"({"folded": ["Masken", "Bewegung"]})");
    file.close();
    auto other = f.panel();
    for (const QString &t : other->groupTitles())
        QVERIFY(!other->isGroupFolded(t));
}

// The box shows the stored value plus half the frame or half the fitted picture. In a 1920 x 1080
// frame position x is 0 + 960 and position y is -40 + 540 = 500. A 640 x 480 picture fitted to
// 1080 lines is 1440 wide, so its anchor x shows 720. Without a media size the frame's own half
// serves: 10 + 540 = 550.
void TstEffectControls::displayOffsets_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("mediaSize");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("shown");
    QTest::newRow("position x of a centred clip") << int(PosX) << QSize() << 0.0 << 960.0;
    QTest::newRow("position y") << int(PosY) << QSize() << -40.0 << 500.0;
    QTest::newRow("anchor x of a 4:3 picture fitted") << int(AnchorX) << QSize(640, 480) << 0.0 << 720.0;
    QTest::newRow("anchor y without a media size") << int(AnchorY) << QSize() << 10.0 << 550.0;
    QTest::newRow("opacity has none") << int(Opacity) << QSize() << 40.0 << 40.0;
}

void TstEffectControls::displayOffsets()
{
    QFETCH(int, id);
    QFETCH(QSize, mediaSize);
    QFETCH(double, stored);
    QFETCH(double, shown);
    Fixture f;
    auto panel = f.panel();
    Shot s = shot(QString(), mediaSize);
    s.project.clip(s.video)->fx->params[id].value = stored;
    panel->setProject(s.project, {s.video});
    QDoubleSpinBox *b = box(*panel, id);
    QVERIFY(b);
    QCOMPARE(b->value(), shown);
    // The spy starts after the first fill, so what it counts comes from the edit.
    QSignalSpy edits(panel.get(), &EffectControls::changed);
    b->setValue(shown + 5);
    QCOMPARE(edits.size(), 1);
    // The offset has to come off again on the way back, so adding 5 to the shown value adds 5 to
    // the stored one.
    QCOMPARE(lastProject(edits).clip(s.video)->fx->params[id].value, stored + 5);
    // The third argument is the merge key, made of clip id and parameter id.
    QCOMPARE(edits.last().at(2).toString(), QStringLiteral("%1/%2").arg(s.video).arg(id));
    // Filling never edits.
    panel->setProject(s.project, {s.video});
    QCOMPARE(edits.size(), 1);
    // The project handed in again does not hold the edit, so the box falls back to the first
    // value, and does so without a signal.
    QCOMPARE(b->value(), shown);
}

// A pixel is worth one unit: 20 to the left takes 100 to 80. Shift makes it ten, so 30 pixels take
// 100 to 400, and 1900 would reach 2200 but stops at 2000. Ctrl makes it a tenth, 100 to 103, even
// with shift held.
void TstEffectControls::scrubLabelDrags_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("dx");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("expected");
    QTest::newRow("shift is ten times") << int(Qt::ShiftModifier) << 30 << 100.0 << 400.0;
    QTest::newRow("clamped at the maximum") << int(Qt::ShiftModifier) << 30 << 1900.0 << 2000.0;
    QTest::newRow("ctrl is a tenth and wins") << int(Qt::ControlModifier | Qt::ShiftModifier) << 30 << 100.0 << 103.0;
    QTest::newRow("plain, leftwards") << 0 << -20 << 100.0 << 80.0;
}

void TstEffectControls::scrubLabelDrags()
{
    QFETCH(int, modifiers);
    QFETCH(int, dx);
    QFETCH(double, start);
    QFETCH(double, expected);
    Fixture f;
    auto panel = f.panel();
    Shot s = shot();
    s.project.clip(s.video)->fx->params[Scale].value = start;
    panel->setProject(s.project, {s.video});
    panel->resize(600, 800);
    panel->show();
    auto *label = panel->findChild<ScrubLabel *>(QStringLiteral("scrub%1").arg(int(Scale)));
    QVERIFY(label);
    QSignalSpy edits(panel.get(), &EffectControls::changed);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // Builds the events by hand so that each carries the row's modifiers. As with a real mouse, a
    // move names no button but lists the held one, and a release no longer lists the button it
    // lets go.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(x, 5), label->mapToGlobal(QPointF(x, 5)), b, held, mods);
        QApplication::sendEvent(label, &e);
    };
    send(QEvent::MouseButtonPress, 40, Qt::LeftButton, Qt::LeftButton);
    // Three moves reach the full distance, so the release adds nothing: 30 goes as 10, 20, 30, and
    // -20 as -6, -13, -20 by whole-number division. The final value must not depend on how the
    // drag was cut up.
    for (int step = 1; step <= 3; ++step)
        send(QEvent::MouseMove, 40 + dx * step / 3, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 40 + dx, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!label->isDragging());
    QVERIFY(!edits.isEmpty());
    QCOMPARE(lastProject(edits).clip(s.video)->fx->params[Scale].value, expected);
    // Every move has the same merge key, so the window folds the drag into one step.
    for (const QList<QVariant> &e : edits)
        QCOMPARE(e.at(2).toString(), QStringLiteral("%1/%2").arg(s.video).arg(int(Scale)));
}

void TstEffectControls::keyOperations_data()
{
    // Steps on the shown clip (from frame 100, in point 0) with the playhead at 150:
    // "watch:<id>", "key:<id>", "delete:<id>:<frame>", "move:<id>:<from>:<to>", "ease:<id>:<frame>:<ease>",
    // "value:<id>:<shown value>".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("expectedSteps");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("keys"); // frame=value/ease of the id's keys, then "|base"
    // The playhead at 150 is frame 50 of a clip that starts at 100. So "50=100/0|100" reads: one
    // key at frame 50 with value 100 and ease 0, over a base of 100. The step texts use bare
    // parameter numbers, which must stay in line with the ids checked, such as 6 for Opacity and 2
    // for Scale.
    QTest::newRow("stopwatch adds one key holding the value")
        << QStringList{"watch:6"} << 1 << int(Opacity) << "50=100/0|100";
    // The key goes to frame 50 and is moved to 0. Setting 40 at the playhead adds a second key at
    // 50, and the last click removes both and leaves 40, the value at frame 50, as the base.
    QTest::newRow("second click keeps the value at the playhead")
        << QStringList{"watch:6", "move:6:50:0", "value:6:40", "watch:6"} << 4 << int(Opacity) << "|40";
    QTest::newRow("key button with keys adds a key holding the value")
        << QStringList{"watch:2", "move:2:50:0", "key:2"} << 3 << int(Scale) << "0=100/0 50=100/0|100";
    // One click gives one step although three parameters change. The row checks the last
    // component, which the click reaches only through its wheel.
    QTest::newRow("a wheel key sets all three components") << QStringList{"key:17"} << 1 << int(LiftB) << "50=0/0|0";
    QTest::newRow("delete with nothing there makes no step")
        << QStringList{"watch:6", "delete:6:99"} << 1 << int(Opacity) << "50=100/0|100";
    // There is no key at frame 3 to move, so the parameter stays as it was, yet the edit is still
    // signalled. Deleting, in the row above, is different.
    QTest::newRow("a move always makes a step") << QStringList{"move:6:3:4"} << 1 << int(Opacity) << "|100";
    // Two keys exist before the last move, at 20 with ease 4 and at 50 with ease 0. Moving the
    // first onto the second leaves one key at 50, and the ease of 4 shows that the moved key won.
    QTest::newRow("a move onto a key replaces it")
        << QStringList{"watch:6", "move:6:50:20", "key:6", "ease:6:20:4", "move:6:20:50"} << 5 << int(Opacity)
        << "50=100/4|100";
    QTest::newRow("removing the only key keeps it as the base")
        << QStringList{"watch:6", "delete:6:50"} << 2 << int(Opacity) << "|100";
}

void TstEffectControls::keyOperations()
{
    QFETCH(QStringList, steps);
    QFETCH(int, expectedSteps);
    QFETCH(int, id);
    QFETCH(QString, keys);
    Fixture f;
    auto panel = f.panel();
    Shot s = shot();
    // Set before any clip is shown; the panel must still apply it once the project arrives, since
    // the steps rely on frame 50.
    panel->setPlayhead(150);
    QSignalSpy edits(panel.get(), &EffectControls::changed);
    panel->setProject(s.project, {s.video});
    for (const QString &step : std::as_const(steps)) {
        const QStringList w = step.split(QLatin1Char(':'));
        const int p = w.at(1).toInt();
        if (w.first() == QLatin1String("watch"))
            panel->toggleAnimated(p);
        else if (w.first() == QLatin1String("key"))
            panel->toggleKey(p);
        else if (w.first() == QLatin1String("delete"))
            panel->deleteKey(p, w.at(2).toLongLong());
        else if (w.first() == QLatin1String("move"))
            panel->moveKey(p, w.at(2).toLongLong(), w.at(3).toLongLong());
        else if (w.first() == QLatin1String("value"))
            panel->setParamValue(p, w.at(2).toDouble());
        else if (w.first() == QLatin1String("ease"))
            panel->setEase(p, w.at(2).toLongLong(), w.at(3).toInt());
        // The window hands each committed project back.
        panel->setProject(panel->project(), {s.video});
    }
    QCOMPARE(edits.size(), expectedSteps);
    // Read from the panel's project and not from a signal, so a row whose last step changes
    // nothing is checked as well.
    const Param &param = panel->project().clip(s.video)->fx->params.at(id);
    QStringList shown;
    for (const Keyframe &k : param.keys)
        shown.append(QStringLiteral("%1=%2/%3").arg(k.frame).arg(k.value).arg(k.ease));
    QCOMPARE(shown.join(QLatin1Char(' ')) + QStringLiteral("|%1").arg(param.value), keys);
}

void TstEffectControls::playheadRefreshesOnlyShownControls()
{
    Fixture f;
    auto panel = f.panel();
    const Shot s = showFadingIn(*panel);
    QDoubleSpinBox *b = box(*panel, Opacity);
    QCOMPARE(b->value(), 0.0); // before the clip: its first frame
    // The value shown is that of the key at frame 0, but the playhead is outside the clip and the
    // key button is not checked.
    QVERIFY(!button(*panel, Opacity, QStringLiteral("keyframe"))->isChecked());
    panel->setPlayhead(150);
    QCOMPARE(b->value(), 50.0);
    // The accent color marks a value away from its default.
    QVERIFY(b->styleSheet().contains(QStringLiteral("#f5a623")));
    panel->showLibrary(true);
    panel->setPlayhead(175);
    // At 175 the value would be 75. The controls are behind the library, so the box keeps its old
    // number until they are shown again.
    QCOMPARE(b->value(), 50.0);
    panel->showLibrary(false);
    panel->setPlayhead(200);
    // The clip covers frames 100 to 199, so a playhead at 200 is one past it and the box shows
    // frame 99.
    QCOMPARE(b->value(), 99.0); // clamped to the clip's last frame
    // A parameter at its default shows no accent.
    QVERIFY(box(*panel, Scale)->styleSheet().isEmpty());
}

namespace {

// Counts the layout requests that reach the watched widget. It returns false so that the events
// still go through and the layout runs as it would without the counter.
struct LayoutCounter : QObject
{
    int requests = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        requests += e->type() == QEvent::LayoutRequest;
        return false;
    }
};

} // namespace

// A refresh that changes only values must not make the whole column of rows
// lay itself out again (it runs on every playhead move and every edit).
void TstEffectControls::refreshLaysNothingOutAgain()
{
    // A laid-out column may post one more request to its parents.
    const auto settle = [] {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    };
    Fixture f;
    auto panel = f.panel();
    const Shot s = showFadingIn(*panel);
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    panel->setPlayhead(150); // off the key: its button changes once
    settle();
    QWidget *column = panel->findChild<QScrollArea *>()->widget();
    LayoutCounter counter;
    // Installed only after the panel has been exposed and has settled, so the first layout is not
    // counted.
    column->installEventFilter(&counter);
    // Both frames lie between the two keys, so nothing but the numbers changes.
    for (int frame : {160, 170}) {
        panel->setPlayhead(frame);
        settle();
    }
    QCOMPARE(counter.requests, 0);
    // An edit of a value already away from its default changes no look either.
    Project edited = s.project;
    // This first change away from the default gives the box its accent, which may cost a layout.
    // The count is therefore set back to 0 before the second change, whose look is the same.
    edited.clip(s.video)->fx->params[Scale].value = 120;
    panel->setProject(edited, {s.video});
    settle();
    QVERIFY(box(*panel, Scale)->styleSheet().contains(QStringLiteral("#f5a623")));
    counter.requests = 0;
    edited.clip(s.video)->fx->params[Scale].value = 130;
    panel->setProject(edited, {s.video});
    settle();
    // The playhead is still at 170 from the loop above, so opacity reads 70 and shows that the
    // refresh did take place.
    QCOMPARE(box(*panel, Opacity)->value(), 70.0);
    QCOMPARE(box(*panel, Scale)->value(), 130.0);
    QCOMPARE(counter.requests, 0);
}

// Every commit hands the panel the window's project: reading it must not
// copy its clips.
void TstEffectControls::handedProjectStaysShared()
{
    Fixture f;
    auto panel = f.panel();
    Shot s = shot();
    panel->resize(600, 800);
    panel->show();
    panel->setProject(s.project, {s.video, s.sound});
    QCOMPARE(panel->pictureClipId(), s.video);
    QCOMPARE(panel->soundClipId(), s.sound);
    // Qt's containers share their data until one side asks for write access. Equal addresses show
    // that neither filling the panel nor the calls above did so; constData is used because data()
    // could itself force the copy.
    QCOMPARE(panel->project().clips.constData(), s.project.clips.constData());
}

void TstEffectControls::copyWithoutClipLeavesNothing()
{
    Fixture f;
    auto panel = f.panel();
    const Shot s = shot();
    auto *paste = panel->findChild<QToolButton *>(QStringLiteral("pasteAttributes"));
    QVERIFY(!paste->isEnabled());
    panel->setProject(s.project, {s.video});
    panel->copyAttributes();
    QVERIFY(paste->isEnabled());
    panel->setProject(s.project, {});
    // With nothing selected, copying also drops what was copied before. Pasting is switched off,
    // so an old set of attributes cannot be pasted by mistake.
    panel->copyAttributes();
    QVERIFY(!panel->hasCopiedAttributes());
    QVERIFY(!paste->isEnabled());
}

void TstEffectControls::showRowScrollsItIntoView()
{
    Fixture f;
    auto panel = f.panel();
    const Shot s = shot();
    // Too low for all rows to fit, so the wanted row can only be seen after scrolling.
    panel->resize(600, 300);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    panel->setProject(s.project, {s.video});
    const QString row = QStringLiteral("param%1").arg(int(LensChroma));
    // Puts two obstacles in the way, the folded group here and the library page below. showRow has
    // to clear both before it can scroll.
    panel->setGroupFolded(QStringLiteral("Lens correction"), true);
    QApplication::processEvents();
    QVERIFY(!panel->isRowInView(row));
    panel->showLibrary(true);
    panel->showRow(row, QStringLiteral("Lens correction"));
    QVERIFY(!panel->showsLibrary());
    QVERIFY(!panel->isGroupFolded(QStringLiteral("Lens correction")));
    // The unfolded column takes its new size through posted events, so they are handled before the
    // position is checked.
    QApplication::processEvents();
    QVERIFY(panel->isRowInView(row));
    // A row of the Motion group is out of view, which shows that the panel scrolled and did not
    // simply have room for everything.
    QVERIFY(!panel->isRowInView(QStringLiteral("param%1").arg(int(PosX))));
    // A group asked for by title puts its heading at the top.
    panel->openGroup(QStringLiteral("Motion"));
    QVERIFY(panel->isRowInView(QStringLiteral("param%1").arg(int(PosX))));
    QVERIFY(panel->laneHasRow(PosX));
    // The lane follows the kind of clip as the groups do: a media file has position rows but none
    // for particles.
    QVERIFY(!panel->laneHasRow(PartRate)); // a group of another kind
}

QTEST_MAIN(TstEffectControls)
#include "tst_effectcontrols.moc"
