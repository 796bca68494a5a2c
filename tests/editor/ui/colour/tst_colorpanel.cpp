// The colour page: columns by width, the clip it shows, slider and spin box
// in step, the edits with their undo texts and merge keys, a curve drag as one
// undo step in the window, the look export read back by FFmpeg's lut3d, and the
// mouse wheel scrolling the page past controls the user has not engaged.
#include "tests/editor/ui/windowfixture.h"

#include "editor/effects/gradeexport.h"
#include "editor/effects/gradeinstall.h"
#include "editor/effects/gradenodes.h"
#include "editor/render/looks.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/curveeditor.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/wheelturn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <cmath>

using namespace editor;
using namespace testsupport;

namespace {

// One changed signal of the page, unpacked: the whole project after the edit, the undo text and
// the merge key. The key is empty for edits made by a single click.
struct Emitted
{
    Project project;
    QString what;
    QString key;
};

// Turns the recorded signals into typed values, oldest first. The list is a copy, so it does not
// grow with the spy: a test that goes on editing has to call this again.
QList<Emitted> emitted(const QSignalSpy &spy)
{
    QList<Emitted> out;
    for (const QList<QVariant> &args : spy)
        out.append({args.at(0).value<Project>(), args.at(1).toString(), args.at(2).toString()});
    return out;
}

// A project with a video clip (in 10, at 20 for 60 frames) and a sound clip.
Project twoClips(int32_t *video, int32_t *sound)
{
    Project p;
    const int32_t m = addFile(p, 500);
    *video = put(p, m, V1, 20, 60, 10);
    *sound = put(p, addFile(p, 500, false, true), A1, 0, 40);
    return p;
}

// Finds the grid that holds w directly and returns its place as x = column, y = row, the reverse
// of the row and column order that Qt's grid calls use. (-1, -1) means that no grid under the page
// holds it.
QPoint gridPlace(QWidget *page, QWidget *w)
{
    for (QGridLayout *g : page->findChildren<QGridLayout *>()) {
        const int i = g->indexOf(w);
        if (i >= 0) {
            int r = 0, c = 0, rs = 0, cs = 0;
            g->getItemPosition(i, &r, &c, &rs, &cs);
            return QPoint(c, r);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

// Most behaviour is checked on a ColorPanel standing alone, fed by setProject and read through its
// changed signal. curveDragIsOneUndoStep and oneCurveChannelIsChosen run in a whole editor window;
// the first needs it because the undo steps are counted there, not in the page.
class TstColorPanel : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can record a Project argument only when the meta-object system knows the type,
    // and emitted() takes it back out of the QVariant.
    void initTestCase() { qRegisterMetaType<Project>(); }
    void columnsFollowTheWidth_data();
    void columnsFollowTheWidth();
    void longKeysTakeFewerColumns();
    void showsTheFirstVideoClip();
    void oneCurveChannelIsChosen();
    void cameraColourNamesWhatTheFileIs_data();
    void cameraColourNamesWhatTheFileIs();
    void sliderAndSpinBoxFollowEachOther_data();
    void sliderAndSpinBoxFollowEachOther();
    void playheadReloadsOnlyAnimatedClips();
    void discreteEdits_data();
    void discreteEdits();
    void rowsEnabledByTheClip();
    void curveEditsAndKeys();
    void curveDragIsOneUndoStep_data();
    void curveDragIsOneUndoStep();
    void exportedLookReadByLut3d();
    void exportButton_data();
    void exportButton();
    void wheelScrollsUntilFocused_data();
    void wheelScrollsUntilFocused();
};

// The key packs two column counts: tens for the wheels, units for the tools. With 21 the wheels
// stand in two columns, so the third is at column 0, row 1, and the tools in one, so the last of
// seven is in row 6. With 33 the third wheel is at column 2, row 0 and the last tool in row 2. The
// slider columns are counted apart from the key.
void TstColorPanel::columnsFollowTheWidth_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("sliderColumns");
    QTest::addColumn<QPoint>("thirdWheel");
    QTest::addColumn<QPoint>("lastTool");
    QTest::newRow("500") << QList<int>{500} << 11 << 1 << QPoint(0, 2) << QPoint(0, 6);
    QTest::newRow("600") << QList<int>{600} << 21 << 1 << QPoint(0, 1) << QPoint(0, 6);
    QTest::newRow("800") << QList<int>{800} << 22 << 2 << QPoint(0, 1) << QPoint(0, 3);
    QTest::newRow("850") << QList<int>{850} << 32 << 2 << QPoint(2, 0) << QPoint(0, 3);
    // Goes through one layout to reach another, so controls already placed in a grid have to move:
    // the third wheel from column 0, row 1 to column 2, row 0.
    QTest::newRow("800 then 950") << QList<int>{800, 950} << 33 << 2 << QPoint(2, 0) << QPoint(0, 2);
    QTest::newRow("700 then 710: no re-grid") << QList<int>{700, 710} << 22 << 1 << QPoint(0, 1) << QPoint(0, 3);
}

// Keys worded longer, as another language words them, stand whole at a width
// that holds three columns of the English ones: the tools take fewer columns.
void TstColorPanel::longKeysTakeFewerColumns()
{
    ColorPanel page;
    const QStringList names{QStringLiteral("colourWhiteBalance"), QStringLiteral("colourMatchReference"),
                            QStringLiteral("colourMatchBefore"), QStringLiteral("colourExportLook")};
    // Each key's text is repeated three times with spaces between, which stands in for a wordier
    // language. It is done before the page is shown and sized, so the layout has the long texts to
    // work with from the start.
    for (const QString &name : names) {
        auto *key = page.findChild<QPushButton *>(name);
        QVERIFY(key);
        key->setText(QStringList(3, key->text()).join(u' '));
    }
    page.show();
    page.resize(950, 600);
    QCoreApplication::processEvents();
    // The units digit is the number of tool columns. At 950 wide it is 3 with the plain texts, as
    // the row "800 then 950" shows, so the long texts must bring it below that.
    QVERIFY(page.layoutKey() % 10 < 3);
    auto *scroll = page.findChild<QScrollArea *>();
    QVERIFY(scroll);
    for (const QString &name : names) {
        auto *key = page.findChild<QPushButton *>(name);
        QVERIFY2(key->width() >= key->sizeHint().width(), qPrintable(name));
        // The key's rectangle is carried over into the viewport's coordinates. A key can be as
        // wide as its hint and still be cut off by the edge of the page, which the width check
        // above would not notice.
        const QRect seen = QRect(key->mapTo(scroll->viewport(), QPoint()), key->size());
        QVERIFY2(scroll->viewport()->rect().contains(seen), qPrintable(name));
    }
}

void TstColorPanel::columnsFollowTheWidth()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, key);
    QFETCH(int, sliderColumns);
    QFETCH(QPoint, thirdWheel);
    QFETCH(QPoint, lastTool);
    ColorPanel page;
    page.show();
    // The widths are applied one after the other with the events handled in between, so each
    // resize is laid out before the next. The checks below see the state after the last one.
    for (int w : std::as_const(widths)) {
        page.resize(w, 600);
        QCoreApplication::processEvents();
    }
    QCOMPARE(page.layoutKey(), key);
    QCOMPARE(page.sliderColumns(), sliderColumns);
    QCOMPARE(gridPlace(&page, page.findChild<QWidget *>(QStringLiteral("colourWheel2"))), thirdWheel);
    QCOMPARE(gridPlace(&page, page.findChild<QWidget *>(QStringLiteral("colourFalseColour"))), lastTool);
    // The second primary row sits beside the first with two slider columns.
    QWidget *contrast = page.findChild<QWidget *>(QStringLiteral("colourSlider_contrast"))->parentWidget();
    QCOMPARE(gridPlace(&page, contrast), sliderColumns == 2 ? QPoint(1, 0) : QPoint(0, 1));
}

// PQ and HLG share primaries and matrix and differ in the transfer tag alone, so the name has to
// come from that tag. A file without tags is named like a Rec.709 one.
void TstColorPanel::cameraColourNamesWhatTheFileIs_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("first");
    const QString p = QStringLiteral("-color_primaries"), t = QStringLiteral("-color_trc"),
                  m = QStringLiteral("-colorspace");
    QTest::newRow("PQ") << QStringList{p, "bt2020", t, "smpte2084", m, "bt2020nc"}
                        << "BT.2020 PQ HDR (as recorded, mapped to SDR)";
    QTest::newRow("HLG") << QStringList{p, "bt2020", t, "arib-std-b67", m, "bt2020nc"}
                         << "BT.2020 HLG HDR (as recorded, mapped to SDR)";
    QTest::newRow("BT.709") << QStringList{p, "bt709", t, "bt709", m, "bt709"} << "Rec.709 (as recorded)";
    QTest::newRow("untagged") << QStringList{} << "Rec.709 (as recorded)";
}

void TstColorPanel::cameraColourNamesWhatTheFileIs()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, first);
    TempDataDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mkv"));
    // A real file of 0.2 s at 25 frames a second, that is 5 frames. The tags stand before the
    // output path because ffmpeg applies options to the file that follows them.
    QVERIFY(runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=0.2", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p"}
                      + tags + QStringList{path}));
    int32_t video = 0, sound = 0;
    Project p = twoClips(&video, &sound);
    // twoClips gives its media no real file, so the entry behind the video clip is pointed at the
    // one just encoded before the page sees the project.
    for (Media &m : p.media)
        if (m.id == p.clip(video)->media)
            m.path = path;
    ColorPanel page;
    auto *camera = page.findChild<QComboBox *>(QStringLiteral("cameraColour"));
    QVERIFY(camera);
    page.setProject(p, {video});
    QCOMPARE(camera->itemText(0), first);
    QCOMPARE(camera->currentIndex(), 0);
    // Cut by a narrow dock, the entry is read whole on hovering.
    QVERIFY2(camera->toolTip().startsWith(first + QLatin1Char('\n')), qPrintable(camera->toolTip()));
    // No clip: the plain entry.
    page.setProject(Project(), {});
    QCOMPARE(camera->itemText(0), QStringLiteral("Rec.709 (as recorded)"));
}

void TstColorPanel::showsTheFirstVideoClip()
{
    int32_t video = 0, sound = 0;
    Project p = twoClips(&video, &sound);
    // This clip starts at frame 5 on V2, ahead of the first one at frame 20 on V1. When both are
    // selected the page takes the earlier on the timeline, though it comes second in the
    // selection.
    const int32_t early = put(p, p.clip(video)->media, V2, 5, 10);
    ColorPanel page;
    QCOMPARE(page.clipId(), 0);
    QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("colourReset"))->isEnabled());
    page.setProject(p, {video, sound});
    QCOMPARE(page.clipId(), video);
    QVERIFY(page.findChild<QPushButton *>(QStringLiteral("colourReset"))->isEnabled());
    // A selection without a video clip does not empty the page: it keeps the clip it showed
    // before.
    page.setProject(p, {sound});
    QCOMPARE(page.clipId(), video);
    page.setProject(p, {video, early});
    QCOMPARE(page.clipId(), early);
    // Once the clip shown is gone from the project and nothing is selected, the page has no clip
    // and its id is 0.
    p.clips.removeIf([early](const Clip &c) { return c.id == early; });
    page.setProject(p, {});
    QCOMPARE(page.clipId(), 0);
    // The playhead clamps into the clip: before it its first frame, after it its last.
    page.setProject(p, {video});
    page.setPlayhead(0);
    QCOMPARE(page.clipFrame(), 10);
    // The clip uses 60 frames from frame 10 on, so its last one is 10 + 59 = 69.
    page.setPlayhead(500);
    QCOMPARE(page.clipFrame(), 69);
}

// The exposure slider counts in hundredths, so 123 stands for 1.23 and a typed 0.5 moves it to 50.
// Hue and skin tone go one to one.
void TstColorPanel::sliderAndSpinBoxFollowEachOther_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("bySlider");
    QTest::addColumn<double>("input");
    QTest::addColumn<int>("slider");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("keyed");
    QTest::newRow("exposure slider 123") << "exposure" << true << 123.0 << 123 << 1.23 << int(Exposure) << false;
    QTest::newRow("exposure typed 0.5") << "exposure" << false << 0.5 << 50 << 0.5 << int(Exposure) << false;
    QTest::newRow("hue slider, keyed") << "hue" << true << -40.0 << -40 << -40.0 << int(Hue) << true;
    QTest::newRow("skin tone typed") << "skinTone" << false << 30.0 << 30 << 30.0 << int(SkinTone) << false;
}

void TstColorPanel::sliderAndSpinBoxFollowEachOther()
{
    QFETCH(QString, key);
    QFETCH(bool, bySlider);
    QFETCH(double, input);
    QFETCH(int, slider);
    QFETCH(double, value);
    QFETCH(int, id);
    QFETCH(bool, keyed);
    int32_t video = 0, sound = 0;
    Project p = twoClips(&video, &sound);
    if (keyed)
        p.clip(video)->fx->params[id].keys = {Keyframe{10, 0}, Keyframe{40, 20}};
    ColorPanel page;
    page.setProject(p, {video});
    // The clip starts at 20 with its in point at 10, so the playhead at 30 lies on clip frame 30 -
    // 20 + 10 = 20, between the keys at 10 and 40.
    page.setPlayhead(30); // clip frame 20
    QSignalSpy spy(&page, &ColorPanel::changed);
    auto *s = page.findChild<QSlider *>(QStringLiteral("colourSlider_") + key);
    auto *b = page.findChild<QDoubleSpinBox *>(QStringLiteral("colourSpin_") + key);
    if (bySlider)
        s->setValue(int(input));
    else
        b->setValue(input);
    QCOMPARE(s->value(), slider);
    QCOMPARE(b->value(), value);
    // Moving one control also sets the other, and that must not count as a second edit.
    QCOMPARE(spy.size(), 1);
    const Emitted e = emitted(spy).first();
    const Param &param = e.project.clip(video)->fx->param(id);
    QCOMPARE(param.valueAt(20), value);
    // On an animated parameter the edit puts in a key at the playhead, making 3 out of 2. On a
    // plain one it changes the value and leaves it without keys.
    QCOMPARE(param.keys.size(), keyed ? 3 : 0);
    QCOMPARE(e.what, QString::fromLatin1(paramInfo(id).name));
    QCOMPARE(e.key, QStringLiteral("%1/%2").arg(video).arg(id));
    // The next move starts from the emitted value under the same key.
    s->setValue(s->value() + 1);
    QCOMPARE(emitted(spy).last().key, e.key);
    QCOMPARE(emitted(spy).last().project.clip(video)->fx->param(id).keys.size(), keyed ? 3 : 0);
}

void TstColorPanel::playheadReloadsOnlyAnimatedClips()
{
    for (bool keyed : {false, true}) {
        int32_t video = 0, sound = 0;
        Project p = twoClips(&video, &sound);
        if (keyed)
            p.clip(video)->fx->params[Exposure].keys = {Keyframe{10, 0}, Keyframe{50, 2}};
        ColorPanel page;
        page.setProject(p, {video});
        auto *s = page.findChild<QSlider *>(QStringLiteral("colourSlider_exposure"));
        {
            // The slider is put at -300 behind the page's back, as a marker. If the page reloads
            // its controls the marker is overwritten; if not, it is still there to be read.
            const QSignalBlocker quiet(s);
            s->setValue(-300);
        }
        // Halfway between the keys at 10 and 50 the exposure is halfway from 0 to 2, which is 1,
        // or 100 on the slider. Without keys the playhead changes nothing, so the marker stays.
        page.setPlayhead(40); // clip frame 30: exposure 1 when keyed
        QCOMPARE(s->value(), keyed ? 100 : -300);
    }
}

void TstColorPanel::discreteEdits_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::addRow("skin tones") << "colourSkinTones"
                                << "Choose skin tones";
    QTest::addRow("reset") << "colourReset"
                           << "Reset colour";
    QTest::addRow("show what is chosen") << "colourMatte"
                                         << "Show what is chosen";
    QTest::addRow("broadcast safe") << "colourBroadcastSafe"
                                    << "Broadcast safe limiter";
    QTest::addRow("straighten") << "curveStraighten"
                                << "RGB curves";
}

void TstColorPanel::discreteEdits()
{
    QFETCH(QString, control);
    QFETCH(QString, what);
    int32_t video = 0, sound = 0;
    Project p = twoClips(&video, &sound);
    // The clip starts with values away from their defaults in many places, so each edit below can
    // be checked for what it must leave alone as well as for what it changes.
    Animation &fx = *p.clip(video)->fx;
    fx.params[Exposure].keys = {Keyframe{10, 1}, Keyframe{50, 2}};
    fx.params[Exposure].loop = LoopCycle;
    fx.params[SecHue].keys = {Keyframe{10, 100}, Keyframe{50, 200}};
    fx.params[GainG].value = 1.4;
    fx.params[Blur].value = 12;
    fx.curves[0] = {{0, 0.1}, {1, 0.9}};
    fx.curves[2] = {{0, 0}, {0.5, 0.7}, {1, 1}};
    fx.inputSpace = 3;
    fx.lut = QStringLiteral("/looks/a.cube");
    ColorPanel page;
    page.setProject(p, {video});
    page.setPlayhead(30);
    QSignalSpy spy(&page, &ColorPanel::changed);
    // The controls are push buttons and check boxes alike; QAbstractButton covers both, and one
    // click must give one edit.
    page.findChild<QAbstractButton *>(control)->click();
    QCOMPARE(spy.size(), 1);
    const Emitted e = emitted(spy).first();
    QCOMPARE(e.what, what);
    QCOMPARE(e.key, QString());
    const Animation &after = e.project.clip(video)->fx;
    if (control == QLatin1String("colourSkinTones")) {
        QVERIFY(after.secondary);
        QCOMPARE(after.param(SecHue).keys.size(), 3); // keyed: a key at clip frame 20
        // Hue is animated and gets its value as a key beside the two it had. The other three have
        // no keys, so the preset sets their plain values. Choosing skin tones also turns the
        // secondary on, which enables its rows.
        QCOMPARE(after.param(SecHue).valueAt(20), 22.0);
        QCOMPARE(after.param(SecRange).value, 36.0);
        QCOMPARE(after.param(SecSoftness).value, 60.0);
        QCOMPARE(after.param(SecSatMin).value, 10.0);
        QVERIFY(page.findChild<QSlider *>(QStringLiteral("colourSlider_secRange"))->parentWidget()->isEnabled());
    } else if (control == QLatin1String("colourReset")) {
        QVERIFY(after.param(Exposure).keys.isEmpty());
        QCOMPARE(after.param(Exposure).value, 0.0);
        QCOMPARE(after.param(Exposure).loop, int(LoopNone));
        QCOMPARE(after.param(SecHue).value, 120.0);
        QCOMPARE(after.param(GainG).value, 1.0);
        // Reset clears the keys, the loop, the curves and the input space, but the blur and the
        // chosen look file are not part of it and stay.
        QCOMPARE(after.param(Blur).value, 12.0);
        QCOMPARE(after.lut, fx.lut);
        QVERIFY(after.curves[0].isEmpty() && after.curves[2].isEmpty());
        QCOMPARE(after.inputSpace, 0);
        QCOMPARE(page.findChild<QSlider *>(QStringLiteral("colourSlider_exposure"))->value(), 0);
    } else if (control == QLatin1String("colourMatte")) {
        // Asking to see what is chosen turns the choosing itself on as well, so the hue row can be
        // used at once.
        QVERIFY(after.secondaryMatte);
        QVERIFY(after.secondary);
        QVERIFY(page.findChild<QSlider *>(QStringLiteral("colourSlider_secHue"))->parentWidget()->isEnabled());
    } else if (control == QLatin1String("colourBroadcastSafe")) {
        // The limiter is held by the project, not by the clip, which is also why its box is usable
        // with no clip shown.
        QVERIFY(e.project.broadcastSafe);
    } else {
        // Channel 0 is the one chosen on a fresh page, so it alone is straightened; the points on
        // channel 2 stay.
        QVERIFY(after.curves[0].isEmpty());
        QCOMPARE(after.curves[2], fx.curves[2]);
    }
}

void TstColorPanel::rowsEnabledByTheClip()
{
    int32_t video = 0, sound = 0;
    Project p = twoClips(&video, &sound);
    ColorPanel page;
    // The page enables a whole row, label and box included, so the state is read from the slider's
    // parent and not from the slider.
    auto row = [&](const char *key) {
        return page.findChild<QSlider *>(QStringLiteral("colourSlider_") + QLatin1String(key))->parentWidget();
    };
    QVERIFY(!row("exposure")->isEnabled());
    QVERIFY(page.findChild<QCheckBox *>(QStringLiteral("colourBroadcastSafe"))->isEnabled());
    page.setProject(p, {video});
    QVERIFY(row("exposure")->isEnabled());
    // Two rows depend on more than having a clip: the look's amount needs a look file, and the
    // secondary hue needs the secondary turned on. Both are given below and the page is loaded
    // again.
    QVERIFY(!row("lutAmount")->isEnabled());
    QVERIFY(!row("secHue")->isEnabled());
    QVERIFY(row("skinTone")->isEnabled());
    p.clip(video)->fx->lut = QStringLiteral("/looks/a.cube");
    p.clip(video)->fx->secondary = true;
    page.setProject(p, {video});
    QVERIFY(row("lutAmount")->isEnabled());
    QVERIFY(row("secLightness")->isEnabled());
    // False colour asks the window; setting its box from the window emits nothing.
    QSignalSpy asked(&page, &ColorPanel::falseColourRequested);
    page.setFalseColourChecked(true);
    QCOMPARE(asked.size(), 0);
    // The box was ticked from outside just before, so the user's click unticks it and the signal
    // carries false.
    page.findChild<QCheckBox *>(QStringLiteral("colourFalseColour"))->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toBool(), false);
}

void TstColorPanel::curveEditsAndKeys()
{
    int32_t video = 0, sound = 0;
    Project p = twoClips(&video, &sound);
    ColorPanel page;
    page.setProject(p, {video});
    page.findChild<QPushButton *>(QStringLiteral("curveChannel2"))->click();
    QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("curveChannel0"))->isChecked());
    CurveEditor *e = page.curveEditor();
    QCOMPARE(e->channel(), 2);
    e->resize(300, 240);
    QSignalSpy spy(&page, &ColorPanel::changed);
    const QString key = QStringLiteral("%1/curve2").arg(video);
    // The channel is a straight line without stored points. Pressing on it at (0.5, 0.5) inserts a
    // point between the two ends, which is the first of the edits counted below.
    QTest::mousePress(e, Qt::LeftButton, {}, e->toWidget({0.5, 0.5}).toPoint());
    for (double y : {0.55, 0.6, 0.7}) {
        // The event is built by hand to name the left button as held and no button as changed,
        // which is how Qt reports a move during a drag.
        QMouseEvent move(QEvent::MouseMove, e->toWidget({0.5, y}), e->mapToGlobal(e->toWidget({0.5, y})), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(e, &move);
    }
    // The window gives each step back while dragging: the point stays under the mouse.
    page.setProject(p, {video});
    // The project given back here is the one from before the drag, with no points on this channel.
    // Taking it over would drop the point in the user's hand, so the editor has to keep its own
    // three until the release.
    QCOMPARE(e->curves()[2].size(), 3);
    page.setProject(emitted(spy).last().project, {video});
    QCOMPARE(e->curves()[2].size(), 3);
    QTest::mouseRelease(e, Qt::LeftButton, {}, e->toWidget({0.5, 0.7}).toPoint());
    QList<Emitted> seen = emitted(spy);
    QCOMPARE(seen.size(), 4); // the insert and three moves; the release changes nothing
    for (const Emitted &s : std::as_const(seen)) {
        QCOMPARE(s.key, key);
        QCOMPARE(s.what, QStringLiteral("RGB curves"));
    }
    QCOMPARE(seen.last().project.clip(video)->fx->curves[2].size(), 3);
    QVERIFY(std::abs(seen.last().project.clip(video)->fx->curves[2][1].y() - 0.7) < 0.01);
    // A double click straightens under an empty key.
    page.setProject(seen.last().project, {video});
    spy.clear();
    QTest::mouseDClick(e, Qt::LeftButton, {}, e->toWidget({0.2, 0.2}).toPoint());
    seen = emitted(spy);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().key, QString());
    QVERIFY(seen.first().project.clip(video)->fx->curves[2].isEmpty());
}

void TstColorPanel::curveDragIsOneUndoStep_data()
{
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<int>("pausedMs");
    QTest::newRow("released at once") << 0 << 0;
    QTest::newRow("held still 2 s") << 2000 << 0;
    QTest::newRow("paused 2 s, then moved on") << 0 << 2000;
}

void TstColorPanel::curveDragIsOneUndoStep()
{
    QFETCH(int, heldMs);
    QFETCH(int, pausedMs);
    WindowFixture f;
    Project p;
    const int32_t id = put(p, addFile(p, 500), V1, 0, 100);
    // The clip is placed as an undo step of its own and then selected on the timeline, which is
    // how the page in the window comes to show it. The steps are counted after that, so the drag
    // has to add exactly one.
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().panels()->timeline()->setSelection({id});
    ColorPanel *page = f.w().panels()->colorPanel();
    QCOMPARE(page->clipId(), id);
    CurveEditor *e = page->curveEditor();
    e->resize(300, 240);
    const int steps = f.w().undoArea()->history().undoCount();
    QTest::mousePress(e, Qt::LeftButton, {}, e->toWidget({0.4, 0.4}).toPoint());
    for (double y : {0.45, 0.5, 0.6}) {
        // The fixture's clock is moved by hand, so no real time is spent waiting. The moves come
        // 300 ms apart, but the pause falls before the last one. Joining edits by the time between
        // them alone would split the drag there.
        f.now += y == 0.6 ? pausedMs : 300;
        QMouseEvent move(QEvent::MouseMove, e->toWidget({0.4, y}), e->mapToGlobal(e->toWidget({0.4, y})), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(e, &move);
    }
    f.now += heldMs;
    QTest::mouseRelease(e, Qt::LeftButton, {}, e->toWidget({0.4, 0.6}).toPoint());
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    QCOMPARE(f.w().undoArea()->project().clip(id)->fx->curves[0].size(), 3);
    // A single undo has to bring back the straight line. If the insert had become a step apart
    // from the moves, a point would be left on the curve.
    f.w().undoArea()->undo();
    QVERIFY(f.w().undoArea()->project().clip(id)->fx->curves[0].isEmpty());
}

void TstColorPanel::exportedLookReadByLut3d()
{
    const QString ffmpeg = findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("no ffmpeg program");
    TempDataDir home;
    EditorContext context;
    installGrading(context);
    const QString source = home.filePath(QStringLiteral("testsrc2.png"));
    QProcess g;
    g.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=480x270", "-frames:v", "1", source});
    QVERIFY(g.waitForFinished(30000) && g.exitCode() == 0);

    int32_t video = 0, sound = 0;
    Project p = twoClips(&video, &sound);
    Animation &look = *p.clip(video)->fx;
    // An animated exposure makes the result depend on the frame: an export taken at any frame but
    // the one under the playhead would give different bytes from the direct one below.
    look.params[Exposure].keys = {Keyframe{10, 0}, Keyframe{30, 0.8}}; // 0.4 at clip frame 20
    look.params[Tint].value = 20;
    look.params[Saturation].value = 25;
    look.params[GammaB].value = 0.1;
    look.curves[0] = {{0, 0.05}, {0.5, 0.55}, {1, 0.95}};
    ColorNode warm;
    warm.temperature = 30;
    look.nodes = writeNodeChain({warm});
    ColorPanel page;
    page.setProject(p, {video});
    page.setPlayhead(30);

    const QString ours = home.filePath(QStringLiteral("page.cube"));
    const QString direct = home.filePath(QStringLiteral("direct.cube"));
    QString why;
    QVERIFY2(page.exportLookTo(ours, &why), qPrintable(why));
    // Frame 20 is where the playhead at 30 falls in this clip. Equal bytes show that the page
    // passes on the clip's look, that frame and a cube of 33 points a side, and adds nothing of
    // its own.
    QVERIFY2(exportCubeLook(look, 20, direct, 33, &why), qPrintable(why));
    QFile a(ours), b(direct);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    QCOMPARE(bytes, b.readAll());
    QVERIFY(bytes.contains("LUT_3D_SIZE 33\n"));

    const QString applied = home.filePath(QStringLiteral("applied.png"));
    QProcess l;
    l.start(ffmpeg,
            {"-v", "error", "-y", "-i", source, "-vf", QStringLiteral("lut3d=file=%1").arg(ours), "-frames:v", "1",
             applied});
    QVERIFY(l.waitForFinished(60000) && l.exitCode() == 0);
    QImage graded = QImage(source).convertToFormat(QImage::Format_RGB32);
    // The same frame of the look is drawn by the editor's own pass, to be held against what FFmpeg
    // made of the cube file. The two differ slightly because a cube is read between its points,
    // hence a limit in dB and not equality.
    applyLooks(graded, look, 20, 1);
    const double db = psnr(graded, QImage(applied));
    qInfo("page export through lut3d against the look pass: %.2f dB", db);
    QVERIFY2(db >= 40, qPrintable(QString::number(db)));
    // The graded picture must be well away from the source. Without this a look that did nothing
    // would pass the comparison above.
    QVERIFY(psnr(graded, QImage(source)) < 30);
}

void TstColorPanel::exportButton_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message");
    QTest::newRow("chosen") << "look.cube" << true << "";
    QTest::newRow("cancelled") << "" << false << "";
    QTest::newRow("unwritable") << "missing/folder/look.cube" << false << "The look file could not be written.";
}

void TstColorPanel::exportButton()
{
    QFETCH(QString, answer);
    QFETCH(bool, written);
    QFETCH(QString, message);
    TempDataDir home;
    EditorContext context;
    installGrading(context);
    auto services = std::make_shared<EditorContext>();
    QStringList asked, offered;
    // An empty path is what the chooser gives back when the user cancels. The last row's path lies
    // in a folder that does not exist, so opening the file fails.
    const QString path = answer.isEmpty() ? QString() : home.filePath(answer);
    services->registerSaveFileChooser(
        [&](QWidget *, const QString &caption, const QString &name, const QString &filter) {
            offered << caption << name << filter;
            return path;
        });
    services->registerQuestionAsker([&](QWidget *, const QString &title, const QString &text, int, int) {
        asked << title << text;
        return int(QMessageBox::Ok);
    });
    int32_t video = 0, sound = 0;
    Project p = twoClips(&video, &sound);
    p.clip(video)->fx->params[Saturation].value = 40;
    ColorPanel page;
    page.setContext(services);
    QSignalSpy spy(&page, &ColorPanel::changed);
    // click() does nothing on a disabled button, so the chooser must not have been asked.
    page.findChild<QPushButton *>(QStringLiteral("colourExportLook"))->click();
    QVERIFY(offered.isEmpty()); // disabled without a clip
    page.setProject(p, {video});
    page.findChild<QPushButton *>(QStringLiteral("colourExportLook"))->click();
    QCOMPARE(offered, (QStringList{"Export look", "grade.cube", "Look files (*.cube)"}));
    QCOMPARE(QFile::exists(home.filePath(QStringLiteral("look.cube"))), written);
    // Cancelling is silent; a message comes up only when the writing failed, under the same title
    // as the file chooser.
    QCOMPARE(asked, message.isEmpty() ? QStringList() : (QStringList{"Export look", message}));
    // Writing a look file does not edit the project, so there is nothing to undo.
    QCOMPARE(spy.size(), 0);
}

void TstColorPanel::wheelScrollsUntilFocused_data()
{
    QTest::addColumn<QString>("name"); // "bar" is the lift wheel's level bar
    QTest::addColumn<int>("notch");
    QTest::newRow("lift wheel: level bar") << QStringLiteral("bar") << -1;
    QTest::newRow("lift wheel: blue box") << QStringLiteral("wheelB") << -1;
    QTest::newRow("exposure slider") << QStringLiteral("colourSlider_exposure") << 1;
    QTest::newRow("exposure box") << QStringLiteral("colourSpin_exposure") << 1;
    QTest::newRow("camera colour list") << QStringLiteral("cameraColour") << -1;
}

// The page scrolls under a wheel that passes over its controls; a control the
// user has focused (or, when it takes no focus, pressed) takes the wheel.
void TstColorPanel::wheelScrollsUntilFocused()
{
    QFETCH(QString, name);
    QFETCH(int, notch);
    int32_t video = 0, sound = 0;
    const Project p = twoClips(&video, &sound);
    ColorPanel page;
    page.resize(640, 420);
    page.show();
    page.activateWindow();
    // Keyboard focus is given to widgets of the active window only, and the second half of the
    // test relies on setFocus taking effect.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    page.setProject(p, {video});
    auto *lift = page.findChild<ColorWheel *>(QStringLiteral("colourWheel0"));
    // The boxes are looked up under the lift wheel and not across the page, so the one found
    // belongs to that wheel. The level bar is reached through a helper.
    QWidget *w = name == QLatin1String("bar")     ? levelBarOf(lift)
        : name.startsWith(QLatin1String("wheel")) ? lift->findChild<QWidget *>(name)
                                                  : page.findChild<QWidget *>(name);
    QVERIFY(w);
    QVERIFY(standForNotch(w, notch));
    QScrollBar *bar = scrollAreaOf(w)->verticalScrollBar();
    QSignalSpy spy(&page, &ColorPanel::changed);
    const QString shown = shownValue(w);
    const int from = bar->value();
    turnWheel(w, notch);
    // A positive notch turns the wheel away from the user and scrolls up, so the bar's value
    // falls; a negative one makes it rise. The control under the mouse keeps its value and nothing
    // is emitted.
    QVERIFY(notch > 0 ? bar->value() < from : bar->value() > from);
    QCOMPARE(shownValue(w), shown);
    QVERIFY(spy.isEmpty());

    // Controls that can be reached with Tab are given focus. The others are pressed and released
    // in the middle, which must count as engaging them without changing their value, as the empty
    // spy below checks.
    if (w->focusPolicy() & Qt::TabFocus) {
        w->setFocus(Qt::TabFocusReason);
    } else {
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    QVERIFY(spy.isEmpty());
    const int held = bar->value();
    // The same turn as before now goes to the control: its value changes by one edit and the page
    // stays where it was.
    turnWheel(w, notch);
    QVERIFY(shownValue(w) != shown);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(bar->value(), held);
}

// The curve channels are one choice: pressing the chosen one keeps it.
void TstColorPanel::oneCurveChannelIsChosen()
{
    WindowFixture f;
    ColorPanel *panel = f.w().panels()->colorPanel();
    const auto key = [panel](int i) { return panel->findChild<QPushButton *>(QStringLiteral("curveChannel%1").arg(i)); };
    // Lists the checked channels by number. Two at once would read "0,2" and none would read as
    // empty, so comparing with a single digit rules out both.
    const auto chosen = [key] {
        QStringList on;
        for (int i = 0; i < 4; ++i)
            if (key(i)->isChecked())
                on << QString::number(i);
        return on.join(u',');
    };
    // Makes sure the four buttons exist before chosen() reads through the pointers.
    for (int i = 0; i < 4; ++i)
        QVERIFY(key(i));
    QCOMPARE(chosen(), QStringLiteral("0"));
    // Not even a flicker off and on again.
    QSignalSpy toggled(key(0), &QAbstractButton::toggled);
    key(0)->click();
    QCOMPARE(toggled.size(), 0);
    QCOMPARE(chosen(), QStringLiteral("0"));
    key(2)->click();
    QCOMPARE(chosen(), QStringLiteral("2"));
    key(2)->click();
    QCOMPARE(chosen(), QStringLiteral("2"));
}

QTEST_MAIN(TstColorPanel)
#include "tst_colorpanel.moc"
