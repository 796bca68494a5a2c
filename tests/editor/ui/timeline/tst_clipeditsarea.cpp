// Clip edits on their own: the panels they steer, the undo and monitors
// areas and stub host callbacks stand in for the window.
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/referencepanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitorsarea.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/speeddialog.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/export/exporter.h"
#include "tests/editor/ui/areastubs.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <optional>

using namespace editor;

namespace {

// Members are built in the order they are declared and after the base, which supplies undo,
// context, settings, files, dir and notices. The area takes pointers to the panels, so they must
// stay above it; this order also means the area is destroyed before them.
struct Stubs : AreaStubs
{
    // Where the commands act; the timeline's selection is set beside it.
    EditSpot spot;
    TimelineWidget timeline{&undo.project()};
    EffectControls effectControls;
    ColorPanel colorPanel;
    ReferencePanel reference;
    MonitorPanel source{MonitorPanel::Source, context};
    MonitorPanel program{MonitorPanel::Program, context};
    MulticamPanel multicam;
    MonitorsArea monitors{MonitorsArea::Services{&source, &program, &settings}};
    // The host callbacks are lambdas that capture this, so a test can change spot or speedAnswer
    // after construction and the next command sees the new value. The fields declared below the
    // area are not touched until the speed question is asked.
    ClipEditsArea area{ClipEditsArea::Services{context, &undo, &monitors, &timeline, &effectControls, &colorPanel,
                                               &reference, &source, &program, &multicam, &files, dir.path()},
                       ClipEditsArea::Host{[this](const QString &text) { notices.append(text); }, [] {},
                                           [](quint8) { return 0; },
                                           [](const Project &, qint64, QSize size) {
                                               return QImage(size, QImage::Format_RGB32);
                                           },
                                           [this] { return spot; },
                                           [](const QString &, const QString &, const QString &, bool *ok) {
                                               *ok = false;
                                               return QString();
                                           },
                                           [](int, qint64) {},
                                           {},
                                           [this](SpeedChoice &choice, qint64 frames, int fps) {
                                               // What the area proposes is recorded before the
                                               // answer is given, so a test can check the proposed
                                               // speed even when the question is cancelled.
                                               speedAsked = {choice.percent, choice.reverse, choice.ripple};
                                               speedFrames = frames;
                                               speedFps = fps;
                                               // Without a prepared answer the callback returns
                                               // false and leaves the choice as it came. Otherwise
                                               // the answer is written into the caller's own
                                               // object, which is how the area receives it.
                                               if (!speedAnswer)
                                                   return false;
                                               choice = *speedAnswer;
                                               return true;
                                           }}};
    std::optional<SpeedChoice> speedAnswer; // none: cancelled
    SpeedChoice speedAsked;
    qint64 speedFrames = 0;
    int speedFps = 0;
};

} // namespace

class TstClipEditsArea : public QObject
{
    Q_OBJECT
private slots:
    void refusalsSayWhy();
    void editsWithNothingToActOnSayWhy_data();
    void editsWithNothingToActOnSayWhy();
    void multicamBySoundNamesWhatItCouldNotSync();
    void falseColourMarksTheProgram();
    void sourceEditsHonourThePatches_data();
    void sourceEditsHonourThePatches();
    void patchCommandsTakeTheSourceInAndOut();
    void speedDialogSetsSpeedDirectionAndRipple_data();
    void speedDialogSetsSpeedDirectionAndRipple();
    void speedDialogShowsTheNewDuration();
};

// Nothing is selected and no source is open, so the first seven commands add one notice apiece and
// the cancelled timecode question adds none. The list is compared as a whole, so a surplus, a
// missing or a reordered notice fails the test.
void TstClipEditsArea::refusalsSayWhy()
{
    Stubs s;
    s.area.putTransitionOnClip(QStringLiteral("dissolve"));
    s.area.fourPointEdit(true);
    s.area.makeMulticamClip(0);
    s.area.breakApartSelected();
    s.area.autoWhiteBalance();
    s.area.changeSpeed();
    s.area.moveToTimecode();
    s.area.goToTimecode(); // the question cancelled: nothing
    QCOMPARE(s.notices,
             (QStringList{QStringLiteral("Select a clip on the timeline first"),
                          QStringLiteral("Open a file in the source monitor first"),
                          QStringLiteral("Select the clips of two or more cameras"),
                          QStringLiteral("Select a compound or nested clip"),
                          QStringLiteral("Select a clip for its colour first"), QStringLiteral("Select a clip first"),
                          QStringLiteral("Select the clips to move")}));
    QCOMPARE(s.undo.history().undoCount(), 0);
    s.area.cutAllAtPlayhead(); // nothing to cut: no step
    QCOMPARE(s.undo.history().undoCount(), 0);
    // Kind 1 is sound and kind 0 is picture, here and in the other tests. The tracks are counted
    // first because the starting project may already have some.
    const qsizetype tracks = s.undo.project().trackIds(1).size();
    s.area.addTrackCommand(1);
    QCOMPARE(s.undo.project().trackIds(1).size(), tracks + 1);
    QCOMPARE(s.notices.last(), QStringLiteral("Add track"));
    s.area.applyTransitionToSelection(QStringLiteral("dissolve"));
    // Applying a transition with nothing selected must not leave a mark that one was taken, or the
    // window would go on to show settings for a transition that does not exist.
    QVERIFY(!s.area.takeTransitionFromLibrary()); // no clip took it: no settings to show
}

// The rows tell two kinds of refusal apart: no target at all, which asks for a clip or the
// playhead, and a target on which the edit would change nothing, which names the edit.
void TstClipEditsArea::editsWithNothingToActOnSayWhy_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("clip"); // one clip on V1 from 0 to 50, from its file's start
    QTest::addColumn<bool>("select");
    QTest::addColumn<qint64>("playhead");
    QTest::addColumn<QString>("notice");
    const QString empty = QStringLiteral("The timeline is empty");
    const QString select = QStringLiteral("Select a clip first");
    QTest::newRow("nudge on an empty timeline") << "nudgeLeft" << false << false << qint64(0) << empty;
    QTest::newRow("close gaps on an empty timeline") << "gaps" << false << false << qint64(0) << empty;
    QTest::newRow("nudge, nothing selected") << "nudgeRight" << true << false << qint64(0) << select;
    QTest::newRow("duplicate, nothing selected") << "duplicate" << true << false << qint64(0) << select;
    QTest::newRow("J-cut, nothing selected") << "jCut" << true << false << qint64(0) << select;
    // The clip ends at 50, so 80 is past it. With the playhead at 0 this edit would fall back to
    // the clip under the playhead and find something to trim.
    QTest::newRow("trim, no clip selected or under the playhead")
        << "trimEndShorter" << true << false << qint64(80) << select;
    QTest::newRow("slip, no clip selected or under the playhead")
        << "slipLater" << true << false << qint64(80) << select;
    // The clip is selected here, yet the edit is still refused: a ripple trim cuts at the
    // playhead, so it needs a clip underneath it.
    QTest::newRow("ripple trim, the playhead over no clip")
        << "rippleStart" << true << true << qint64(80) << "Put the playhead over a clip first";
    // The clip already begins with the first frame of its file, so there is no earlier picture to
    // uncover and the edit ends without a change.
    QTest::newRow("trim before the file's start")
        << "trimStartEarlier" << true << true << qint64(0) << "Trim: nothing to change here";
    QTest::newRow("close gaps where there is none") << "gaps" << true << false << qint64(0)
                                                    << "Close all gaps: nothing to change here";
    QTest::newRow("delete, nothing selected") << "delete" << true << false << qint64(0) << select;
    QTest::newRow("close the gap, nothing selected") << "rippleDelete" << true << false << qint64(0) << select;
    QTest::newRow("join, nothing selected") << "join" << true << false << qint64(0) << select;
    QTest::newRow("join, no next part") << "join" << true << true << qint64(0) << "Join: nothing to change here";
    QTest::newRow("cut, the playhead over no clip")
        << "cutAll" << true << false << qint64(80) << "Put the playhead over a clip first";
    // At 0 the playhead does touch the clip, unlike at 80 in the row above, but a cut on its first
    // frame would leave an empty part, so the message is a different one.
    QTest::newRow("cut at a clip's start") << "cutAll" << true << false << qint64(0) << "Cut: nothing to change here";
}

// A key with nothing to act on says why, and leaves no undo step.
void TstClipEditsArea::editsWithNothingToActOnSayWhy()
{
    QFETCH(QString, id);
    QFETCH(bool, clip);
    QFETCH(bool, select);
    QFETCH(qint64, playhead);
    QFETCH(QString, notice);
    Stubs s;
    if (clip) {
        Project p = s.undo.project();
        const int32_t c = testsupport::put(p, testsupport::addFile(p, 100), testsupport::V1, 0, 50);
        s.undo.commit(p, QStringLiteral("Place"));
        if (select)
            s.spot.selection = {c};
    }
    // The selection and the playhead are set twice because the area can read them from the host's
    // edit spot or from the timeline itself. If the two differed, the test would describe a state
    // that the row does not mean.
    s.spot.playhead = playhead;
    s.timeline.setSelection(s.spot.selection);
    s.timeline.setPlayhead(playhead, false);
    // A copy, not a reference, since it must keep the state from before the edit for the
    // comparison at the end.
    const Project before = s.undo.project();
    const int steps = s.undo.history().undoCount();
    // Delete, join and cut have methods of their own; the remaining ids are passed to the montage
    // edits by name.
    if (id == QLatin1String("delete") || id == QLatin1String("rippleDelete"))
        s.area.removeSelected(id == QLatin1String("rippleDelete"));
    else if (id == QLatin1String("join"))
        s.area.joinSelected();
    else if (id == QLatin1String("cutAll"))
        s.area.cutAllAtPlayhead();
    else
        s.area.runMontageEdit(id);
    // With no notices the index is -1, for which value() returns an empty string. A silent command
    // therefore fails as an ordinary mismatch instead of stopping the run on a bad index.
    QCOMPARE(s.notices.value(s.notices.size() - 1), notice);
    QCOMPARE(s.undo.history().undoCount(), steps);
    // The undo count alone would miss a change made without a commit, so the project is compared
    // as well.
    QVERIFY(s.undo.project() == before);
}

void TstClipEditsArea::multicamBySoundNamesWhatItCouldNotSync()
{
    // Three cameras of one event, all placed at 0: the second started
    // 1.52 s after the first (38 frames), the third heard only a beat.
    Stubs s;
    const struct {
        QString name;
        QColor colour;
        double late;
        bool periodic;
    } cameras[] = {{QStringLiteral("cam1.mkv"), Qt::red, 0, false},
                   {QStringLiteral("cam2.mkv"), Qt::green, 1.52, false},
                   {QStringLiteral("cam3.mkv"), Qt::blue, 0, true}};
    Project p = s.undo.project();
    p.size = QSize(320, 240);
    p.fps = 25;
    // Three tracks of each kind are needed, since camera i puts its picture on picture track i and
    // its sound on sound track i.
    while (p.trackIds(0).size() < 3)
        p.addTrack(0);
    while (p.trackIds(1).size() < 3)
        p.addTrack(1);
    QList<int32_t> pictures;
    for (int i = 0; i < 3; ++i) {
        const QString path = s.dir.filePath(cameras[i].name);
        QString error;
        // Real films are made because the matching listens to their sound. The colours differ so
        // that the exported picture tells which camera it came from.
        QVERIFY2(testsupport::makeEventFilm(path, cameras[i].colour, 15, cameras[i].late, cameras[i].periodic, &error),
                 qPrintable(error));
        Media m;
        m.path = path;
        m.hasVideo = true;
        m.hasAudio = true;
        m.size = QSize(320, 240);
        m.fps = 25;
        m.durationUs = 15000000;
        const int32_t media = p.addMedia(m);
        // One fresh id is shared as the link by the picture and the sound clip of a camera, while
        // the clips get ids of their own.
        const int32_t link = p.takeId();
        for (int kind : {0, 1}) {
            Clip c;
            c.id = p.takeId();
            c.media = media;
            c.track = p.trackIds(kind).at(i);
            // 15 seconds at 25 frames per second are 375 frames, the full length of the film.
            c.length = 375;
            c.link = link;
            p.clips.append(c);
            // The picture ids are kept in camera order, so index 1 is the camera that started late
            // and index 2 the one with the beat. The checks below rely on that order.
            if (kind == 0)
                pictures.append(c.id);
        }
    }
    // The clips were appended straight to the list, camera by camera, so they are put into the
    // project's order before the commit.
    p.sortClips();
    s.undo.commit(p, QStringLiteral("Cameras"));
    s.timeline.setSelection(QSet<int32_t>(pictures.cbegin(), pictures.cend()));
    s.area.makeMulticamClip(1);

    // Said: the third camera, and why; the second was matched.
    const QString said = s.notices.last();
    // Both halves matter: the camera that could not be matched must be named first, and the one
    // that was matched must not be named at all.
    QVERIFY2(said.startsWith(QStringLiteral("cam3.mkv (")) && !said.contains(QStringLiteral("cam2.mkv")),
             qPrintable(said));
    const Project &made = s.undo.project();
    const Clip *multicam = made.clipAt(made.trackIds(0).at(0), 0);
    // If the clip reached to the end of the second camera, it would be 38 + 375 = 413 frames long,
    // not 375.
    QVERIFY(multicam && made.angleCount(multicam->media) == 3);
    // The clip ends with the first camera's pictures, not with the moved second camera.
    QCOMPARE(multicam->length, 375);
    const Sequence *inside = nullptr;
    // The multicam clip points to its sequence through its media, so the sequence is searched by
    // that id. The pointer leads into the committed project, which must not be edited while it is
    // in use.
    for (const Sequence &q : made.sequences)
        if (q.id == made.mediaById(multicam->media)->sequence)
            inside = &q;
    QVERIFY(inside);
    for (const Clip &c : inside->clips) {
        // Clips inside the sequence keep the ids they had on the timeline, so the cameras can be
        // found again. One frame of play is allowed because the offset is measured from sound:
        // 1.52 s times 25 is 38 frames.
        if (c.id == pictures.at(1))
            QVERIFY2(std::abs(c.start - 38) <= 1, qPrintable(QString::number(c.start)));
        if (c.id == pictures.at(2)) {
            // Kept where it was, and marked for the user to line up.
            QCOMPARE(c.start, 0);
            QCOMPARE(c.markers.size(), 1);
            QCOMPARE(c.markers.first().name, QStringLiteral("Not synced by sound"));
        }
    }

    // The film made of it lasts as long as the first camera and ends on its pictures.
    EncodeSettings settings;
    settings.path = s.dir.filePath(QStringLiteral("multicam.mp4"));
    settings.size = QSize(320, 240);
    settings.fps = 25;
    settings.videoKbps = 1000;
    QString message;
    QVERIFY2(exportRun(made, settings, nullptr, {}, &message), qPrintable(message));
    const QJsonObject probe = testsupport::probe(settings.path);
    const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::abs(seconds - 15.0) < 0.1, qPrintable(QString::number(seconds)));
    // A film of 413 frames would last 16.52 s and end in the green of the second camera. Looking
    // at 14.9 s, just before the end, shows that the first camera is still on screen; the wide
    // colour margin leaves room for lossy encoding.
    const QImage last = testsupport::frameDecodedAt(settings.path, 14.9);
    QVERIFY(!last.isNull());
    QVERIFY2(testsupport::colorsNear(last.pixelColor(last.rect().center()), Qt::red, 40),
             qPrintable(last.pixelColor(last.rect().center()).name()));
}

void TstClipEditsArea::falseColourMarksTheProgram()
{
    // A grey ramp on the program monitor: each grey shows its brightness band.
    const QList<QPair<int, QColor>> bands = {{0, QColor(128, 0, 170)},   {6, QColor(128, 0, 170)},
                                             {7, QColor(30, 70, 230)},   {102, QColor(60, 190, 70)},
                                             {250, QColor(250, 140, 30)}, {255, QColor(235, 30, 30)}};
    QImage ramp(int(bands.size()) * 40, 60, QImage::Format_RGB32);
    for (qsizetype i = 0; i < bands.size(); ++i)
        for (int y = 0; y < ramp.height(); ++y)
            for (int x = 0; x < 40; ++x)
                ramp.setPixel(int(i) * 40 + x, y, qRgb(bands.at(i).first, bands.at(i).first, bands.at(i).first));
    Stubs s;
    VideoView *view = s.program.view();
    // View, frame and picture get the same size to keep scaling out of the way, since blending
    // between neighbouring strips would spoil the colours that are compared.
    view->resize(ramp.size());
    view->setFrameSize(ramp.size());
    view->setPicture(ramp);
    // The middle of a band, wherever the monitor's layout put the picture.
    const auto shown = [view, &ramp](qsizetype band) {
        // The widget is drawn afresh on each call, so the same helper works before, during and
        // after false colour. For band 3 the sample lies at (3 * 40 + 20) / 240, or about 0.58 of
        // the picture's width.
        const QImage grab = view->grab().toImage();
        const QRectF r = view->pictureRect();
        const double x = r.left() + (double(band) * 40 + 20) / ramp.width() * r.width();
        return grab.pixelColor(int(x), int(r.center().y()));
    };
    // Confirms that the plain grey is visible first. Without this, a wrong sampling point could be
    // mistaken for a fault in the colours.
    QVERIFY(testsupport::colorsNear(shown(3), QColor(102, 102, 102), 2));
    s.area.setFalseColour(true);
    QVERIFY(s.program.guides() & 16);
    QVERIFY(s.colorPanel.isFalseColourChecked());
    for (qsizetype i = 0; i < bands.size(); ++i)
        QVERIFY2(testsupport::colorsNear(shown(i), bands.at(i).second, 2),
                 qPrintable(QStringLiteral("grey %1 shows %2").arg(bands.at(i).first).arg(shown(i).name())));
    s.area.setFalseColour(false);
    QVERIFY(!(s.program.guides() & 16));
    QCOMPARE(s.notices.last(), QStringLiteral("False colour off"));
    // Clearing the guide bit is not enough; the view itself must go back to showing the untouched
    // grey.
    QVERIFY(testsupport::colorsNear(shown(3), QColor(102, 102, 102), 2));
}

namespace {

// A film with sound in the project and open in the source monitor.
int openFilm(Stubs &s)
{
    // At least two tracks of each kind are made, because the patch tests turn the first one off
    // and expect the second to take over. The film's path is just a name in the temporary
    // directory; no file is written for it here.
    Project p = s.undo.project();
    while (p.trackIds(0).size() < 2)
        p.addTrack(0);
    while (p.trackIds(1).size() < 2)
        p.addTrack(1);
    Media m;
    m.path = s.dir.filePath(QStringLiteral("film.mp4"));
    m.hasVideo = true;
    m.hasAudio = true;
    m.durationUs = 4000000;
    m.size = QSize(640, 360);
    const int id = p.addMedia(m);
    s.undo.commit(p, QStringLiteral("Film"));
    // The source monitor is given the media from the committed project, not the local m, which has
    // no place in the project and ends with this function.
    s.source.showMedia(s.undo.project().mediaById(id), s.undo.project(), 0);
    return id;
}

} // namespace

void TstClipEditsArea::sourceEditsHonourThePatches_data()
{
    // Which tracks are left unpatched (by kind and place, -1 for every one),
    // and where the picture and the sound must land (place, -1 for nowhere).
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QList<int>>("videoOut");
    QTest::addColumn<QList<int>>("audioOut");
    QTest::addColumn<int>("videoAt");
    QTest::addColumn<int>("audioAt");
    QTest::newRow("all patched") << false << QList<int>{} << QList<int>{} << 0 << 0;
    QTest::newRow("picture out") << false << QList<int>{-1} << QList<int>{} << -1 << 0;
    QTest::newRow("sound out, insert") << true << QList<int>{} << QList<int>{-1} << 0 << -1;
    // With the first track of each kind unpatched, the edit must go to the next patched one and
    // not drop the picture or the sound.
    QTest::newRow("V1 and A1 off: V2 and A2") << false << QList<int>{0} << QList<int>{0} << 1 << 1;
}

void TstClipEditsArea::sourceEditsHonourThePatches()
{
    QFETCH(bool, insert);
    QFETCH(QList<int>, videoOut);
    QFETCH(QList<int>, audioOut);
    QFETCH(int, videoAt);
    QFETCH(int, audioAt);
    Stubs s;
    const int film = openFilm(s);
    Project p = s.undo.project();
    for (int kind : {0, 1}) {
        const QList<int32_t> tracks = p.trackIds(kind);
        // A place of -1 unpatches the whole kind and any other number just the track at that
        // position. An empty list leaves the tracks of that kind as they were.
        for (int place : kind == 0 ? videoOut : audioOut)
            for (qsizetype i = 0; i < tracks.size(); ++i)
                if (place < 0 || place == i)
                    p.track(tracks.at(i))->patched = false;
    }
    s.undo.commit(p, QStringLiteral("Patches"));
    const int steps = s.undo.history().undoCount();
    s.area.fourPointEdit(insert);
    // Picture and sound of one edit share a single undo step.
    QCOMPARE(s.undo.history().undoCount(), steps + 1);
    const Project &after = s.undo.project();
    // -1 stands for no clip of that kind, the same value the data rows use for nowhere, so a
    // missing clip needs no separate check.
    int videoPlace = -1, audioPlace = -1;
    for (const Clip &c : after.clips) {
        QCOMPARE(c.media, film);
        // The clip's track is turned back into its position among the tracks of its kind, since
        // the rows speak of places and not of track ids.
        const int kind = after.track(c.track)->kind;
        (kind == 0 ? videoPlace : audioPlace) = int(after.trackIds(kind).indexOf(c.track));
    }
    QCOMPARE(videoPlace, videoAt);
    QCOMPARE(audioPlace, audioAt);
}

void TstClipEditsArea::patchCommandsTakeTheSourceInAndOut()
{
    Stubs s;
    openFilm(s);
    // The return value is the state after the toggle: false means the source's picture has just
    // been taken out. Going out unpatches the whole kind, as the loop below checks.
    QVERIFY(!s.area.toggleSourcePatch(0)); // picture out
    for (int32_t id : s.undo.project().trackIds(0))
        QVERIFY(!s.undo.project().track(id)->patched);
    QCOMPARE(s.notices.last(), QStringLiteral("Source picture: out"));
    QVERIFY(!s.area.toggleSourcePatch(1)); // sound out too: nothing to edit with
    // Counted after both toggles, which are steps themselves, so the comparison shows that the
    // refused edit added nothing.
    const int steps = s.undo.history().undoCount();
    s.area.fourPointEdit(false);
    QCOMPARE(s.undo.history().undoCount(), steps);
    QVERIFY(s.notices.last().startsWith(QStringLiteral("No track is patched for the source")));
    // Back in: the first track of each kind.
    QVERIFY(s.area.toggleSourcePatch(0));
    QCOMPARE(s.notices.last(), QStringLiteral("Source picture: in, on V1"));
    const Project &p = s.undo.project();
    QVERIFY(p.track(p.trackIds(0).at(0))->patched);
    // Coming back in is not the reverse of going out: V1 alone is patched again, while the second
    // track stays out.
    QVERIFY(!p.track(p.trackIds(0).at(1))->patched);
    // Each toggle is one step of its own.
    s.undo.undo();
    // One undo takes back the last toggle and no more, so the picture is out again as it was after
    // the first command.
    QVERIFY(!s.undo.project().track(s.undo.project().trackIds(0).at(0))->patched);
}

// The expected timelines read as track, start and end, source in after the @, then r for backwards
// and x with the speed when it is not 1. At 200 % the 100 frames shrink to 50, so the next clip
// stays at 100 or follows to 50; at 50 % they grow to 200 and push it to 200.
void TstClipEditsArea::speedDialogSetsSpeedDirectionAndRipple_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("ripple");
    QTest::addColumn<QString>("cut"); // the timeline afterwards; empty: unchanged
    QTest::newRow("cancelled") << -1.0 << false << false << QString();
    QTest::newRow("200 %, the next clip stays") << 200.0 << false << false << "V1:0-50@0x2 V1:100-140@0";
    QTest::newRow("200 %, the next clip follows") << 200.0 << false << true << "V1:0-50@0x2 V1:50-90@0";
    QTest::newRow("backwards at 100 %") << 100.0 << true << false << "V1:0-100@0r V1:100-140@0";
    QTest::newRow("50 % backwards, following") << 50.0 << true << true << "V1:0-200@0rx0.5 V1:200-240@0";
}

// A 100-frame clip followed by another: what the dialog says is what the
// timeline gets, speed, direction and whether the next clip moves.
void TstClipEditsArea::speedDialogSetsSpeedDirectionAndRipple()
{
    QFETCH(double, percent);
    QFETCH(bool, reverse);
    QFETCH(bool, ripple);
    QFETCH(QString, cut);
    Stubs s;
    Project p = s.undo.project();
    const int32_t file = testsupport::addFile(p, 1000, true, false);
    const int32_t clip = testsupport::put(p, file, testsupport::V1, 0, 100);
    // The second clip starts exactly where the first one ends, so any change in the first clip's
    // length shows whether the neighbour followed.
    testsupport::put(p, file, testsupport::V1, 100, 40);
    s.undo.commit(p, QStringLiteral("Place"));
    const QString before = testsupport::cut(s.undo.project());
    s.spot.selection = {clip};
    s.timeline.setSelection(s.spot.selection);
    // The negative percent of the cancelled row leaves the answer unset, which the host callback
    // reports as a cancelled question.
    if (percent > 0)
        s.speedAnswer = SpeedChoice{percent, reverse, ripple};
    s.area.changeSpeed();
    // These checks hold for the cancelled row too, because the callback notes the proposal before
    // it looks for an answer.
    QCOMPARE(s.speedAsked.percent, 100.0); // asked from the clip as it was
    QVERIFY(!s.speedAsked.reverse);
    QCOMPARE(s.speedFrames, qint64(100));
    QCOMPARE(testsupport::cut(s.undo.project()), cut.isEmpty() ? before : cut);
}

void TstClipEditsArea::speedDialogShowsTheNewDuration()
{
    // The dialog is built from a choice, a length in frames and a frame rate: 100 frames at 25 per
    // second are 4 seconds, and at 200 % half of that.
    SpeedDialog dialog(SpeedChoice{100, true, false}, 100, 25);
    QCOMPARE(dialog.durationLabel()->text(), QStringLiteral("00:00:04:00"));
    dialog.speedBox()->setValue(200);
    QCOMPARE(dialog.durationLabel()->text(), QStringLiteral("00:00:02:00"));
    dialog.speedBox()->setValue(5000); // beyond what the timeline keeps
    // The box holds the value at its upper limit of 1000, and the choice read at the end must
    // report that limited value and not the 5000 that was asked for.
    QCOMPARE(dialog.speedBox()->value(), 1000.0);
    // Backwards was set in the opening choice and must survive the changes of speed, while ripple
    // began off and is switched on by hand.
    QVERIFY(dialog.reverseBox()->isChecked());
    QVERIFY(!dialog.rippleBox()->isChecked());
    dialog.rippleBox()->setChecked(true);
    const SpeedChoice c = dialog.choice();
    QCOMPARE(c.percent, 1000.0);
    QVERIFY(c.reverse && c.ripple);
}

QTEST_MAIN(TstClipEditsArea)
#include "tst_clipeditsarea.moc"
