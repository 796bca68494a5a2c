// The library's effect, Tracking and 3D folders, then the 3D workspace: a
// clip made a 3D layer, the virtual camera recorded with REC while steered,
// its zoom, switched off and on, ready camera moves and Still camera, and
// everything taken back by undo with the window's own arrangement.
#include "editor/library/effectslibrary.h"
#include "editor/model/project.h"
#include "editor/render/placement.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/shell/editorwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPixmap>

#include <algorithm>

namespace editor {

namespace {

// Parameter ids for fx->param() and cameraParamAt(), used to read back what the camera steps
// wrote.
constexpr int kRotation = 3;
constexpr int kRotY = 38;
constexpr int kPosZ = 39;
constexpr int kCamZoom = 40;

QString bit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Writes only when JORV_SAMPLE_OUT names a folder. The folder has to exist already, as saving a
// pixmap does not create it.
void saveGrab(QWidget *widget, const QString &name)
{
    const QString out = qEnvironmentVariable("JORV_SAMPLE_OUT");
    if (!out.isEmpty() && widget)
        widget->grab().save(QDir(out).filePath(name), "PNG");
}

} // namespace

// Checks the library folders first, then works on run.secondPictureId. Without that clip only the
// folder check is made. The steps build on each other: the recording creates the camera that the
// zoom, the switch and the ready moves then use.
void walkThreeD(WalkRun &run, EffectsLibrary *library)
{
    const QStringList first = library->folderItems(QStringLiteral("vfolder:0"));
    const bool firstKind = first.size() == 8 && std::all_of(first.cbegin(), first.cend(), [](const QString &k) {
                               return k.startsWith(QLatin1String("effect:"));
                           });
    library->clickFolderChild(QStringLiteral("vfolder:2"), 3);
    pumpEventsThrice();
    const QStringList folders = library->folderKeys();
    const QStringList tracking = library->folderItems(QStringLiteral("tracking"));
    const QStringList tools3d = library->folderItems(QStringLiteral("3dtools"));
    const QStringList headings = library->headings();
    run.check(firstKind && library->currentFolder() == QLatin1String("vfolder:2") && library->rowCount() == 9 &&
                  folders.contains(QStringLiteral("3dtools")) && folders.contains(QStringLiteral("tracking")) &&
                  tracking.size() == 7 && tracking.contains(QStringLiteral("track:steady")) &&
                  tools3d.contains(QStringLiteral("threed:vcam")) && tools3d.contains(QStringLiteral("threed:layer")) &&
                  headings.contains(EffectsLibrary::tr("3D")) && headings.contains(EffectsLibrary::tr("Tracking")),
              QStringLiteral("each kind opens to its effects by name; 3D and Tracking folders (%1 trackers, %2 3D tools)")
                  .arg(tracking.size())
                  .arg(tools3d.size()));

    const int c = run.secondPictureId;
    const Clip *clip = run.project().clip(c);
    if (!clip)
        return;
    // One frame inside the clip, with q 30 frames later. A clip starting at 100 gives p = 101 and
    // q = 131, so the recorded frames 101 to 120 end before q.
    const qint64 p = clip->start + 1;
    const qint64 q = p + 30;
    const int fps = std::max(1, int(run.project().fps));
    // These helpers ask the window's project anew at each call, so they show the state after the
    // latest edit or undo.
    const auto is3d = [&] { return clipAnimation(run.project(), c).is3d; };
    const auto camera = [&](qint64 frame, bool disabledToo) { return cameraClipAt(run.project(), frame, disabledToo); };
    const auto keysOf = [](const Clip *cam, int param) { return cam ? int(cam->fx->param(param).keys.size()) : 0; };
    // Keys are valued in the clip's own source frames, so the timeline frame is converted first.
    // Without a camera the value is 0.
    const auto valueOf = [](const Clip *cam, int param, qint64 frame) {
        return cam ? cam->fx->param(param).valueAt(cam->sourceFrameAt(double(frame))) : 0.0;
    };
    run.window->panels()->revealClip(c, p);
    pumpEventsThrice();
    // A clip that is a 3D layer already is made flat first, otherwise the library item would have
    // nothing to change. That extra commit is taken back at the very end.
    const bool was3d = is3d();
    if (was3d) {
        Project flat = run.project();
        flat.clip(c)->fx->is3d = false;
        commitProject(*run.window, flat, QStringLiteral("flat"));
        pumpEventsThrice();
    }
    if (EffectControls *controls = effectControls(*run.window))
        controls->activateLibraryItem(QStringLiteral("threed:layer"));
    pumpEventsThrice();
    const bool layer = is3d();

    PagesArea *pages = run.window->pages();
    pages->setThreeDWorkspace(true);
    pumpEvents();
    const bool workspace = pages->threeDOn() && pages->threeDDocksShown();

    ThreeDPanel *panel = threeDPanel(*run.window);
    if (!panel)
        return;
    // Counted before REC, so that the new camera shows as exactly one clip more.
    const qsizetype n = run.project().clips.size();
    panel->recordFrame(p);
    panel->startRecording();
    const bool added = run.project().clips.size() == n + 1 && camera(p, false);
    const bool override = cameraOverrideActive();
    // Steers first and then records, once for each frame from p to p + 19.
    for (int i = 0; i < 20; ++i) {
        panel->applySteering(1.5, 0.5, 0, 0, 20, 1);
        panel->recordFrame(p + i);
    }
    panel->finishRecording();
    pumpEventsThrice();
    const Clip *recorded = camera(p + 10, false);
    // Ten keys out of twenty frames are enough, so the recorder may keep fewer keys than frames.
    // The turn must also have grown by more than 5 between the third frame and the last.
    const bool keyed = recorded && keysOf(recorded, kRotY) >= 10 && keysOf(recorded, kPosZ) >= 10 &&
                       valueOf(recorded, kRotY, p + 19) > valueOf(recorded, kRotY, p + 2) + 5;
    if (!qEnvironmentVariableIsEmpty("JORV_SAMPLE_OUT")) {
        panel->recordFrame(p + 19);
        saveGrab(run.window, QStringLiteral("threed-workspace.png"));
    }

    run.window->panels()->revealClip(c, q);
    pumpEvents();
    panel->recordFrame(q);
    // Only the last argument is set, outside any recording, and the camera's zoom at q is then
    // expected above 140.
    panel->applySteering(0, 0, 0, 0, 0, 1.5);
    pumpEventsThrice();
    const double zoom = valueOf(camera(q, false), kCamZoom, q);
    // The camera override must have been on while recording and be off by now. The text strings
    // five flags and the zoom together without a gap: all passed with a zoom of 150 reads
    // 11111150.
    run.check(layer && workspace && added && override && !cameraOverrideActive() && keyed && zoom > 140,
              QStringLiteral("3D: a clip made a 3D layer; the 3D workspace; the virtual camera records its movement "
                             "with REC as keyframes (%1%2%3%4%5%6)")
                  .arg(bit(layer), bit(workspace), bit(added), bit(override), bit(keyed),
                       QString::number(zoom, 'g', QLocale::FloatingPointShortest)));

    panel->setVirtualCamera(false);
    pumpEventsThrice();
    // Asking again with disabled cameras included shows that the camera clip was switched off and
    // not removed.
    const bool off = !panel->virtualCameraOn() && !camera(q, false) && camera(q, true);
    panel->setVirtualCamera(true);
    pumpEventsThrice();
    const bool on = panel->virtualCameraOn() && camera(q, false);
    // The value before the move is the baseline. The move has to start at q, so the value there
    // stays within 1, and one second later (q + 25 at 25 fps) it is more than 400 higher.
    const double z0 = cameraParamAt(run.project(), kPosZ, q);
    panel->applyCameraMove(0, 1);
    pumpEventsThrice();
    const bool push = cameraParamAt(run.project(), kPosZ, q + fps) > z0 + 400 &&
                      std::abs(cameraParamAt(run.project(), kPosZ, q) - z0) < 1;
    // Read after the push in, so the orbit is measured from its own start.
    const double y0 = cameraParamAt(run.project(), kRotY, q);
    panel->applyCameraMove(2, 1);
    pumpEventsThrice();
    const bool orbit = cameraParamAt(run.project(), kRotY, q + fps) > y0 + 35;
    panel->applyCameraMove(10, 1);
    pumpEventsThrice();
    // A shake needs close to one rotation key a frame over its second: at least 23 at 25 fps.
    const bool shake = keysOf(camera(q, false), kRotation) >= fps - 2 && camera(q, false);
    if (!qEnvironmentVariableIsEmpty("JORV_SAMPLE_OUT")) {
        // The dock's own limits give way for the picture, and come back after it.
        const QSize least = panel->minimumSize();
        const QSize most = panel->maximumSize();
        panel->setFixedSize(420, 900);
        saveGrab(panel, QStringLiteral("threed-camera-animation.png"));
        panel->setMinimumSize(least);
        panel->setMaximumSize(most);
    }
    panel->stillCamera();
    pumpEventsThrice();
    const Clip *still = camera(q, false);
    // The camera itself must remain, with no keys left on these three parameters.
    const bool stillOn = still && keysOf(still, kPosZ) == 0 && keysOf(still, kRotY) == 0 && keysOf(still, kRotation) == 0;
    run.check(off && on && push && orbit && shake && stillOn,
              QStringLiteral("3D: the virtual camera switches off and on; ready camera animations (push in, orbit, "
                             "handheld shake) start at the playhead; Still camera takes them off (%1%2%3%4%5%6)")
                  .arg(bit(off), bit(on), bit(push), bit(orbit), bit(shake), bit(stillOn)));

    // Making the clip a 3D layer came before the recording and the camera moves, so undoing until
    // the clip is flat takes those back too. The limit of 20 keeps a failing undo from looping for
    // ever.
    int undos = 0;
    while (undos < 20 && is3d()) {
        run.window->runCommand(QStringLiteral("undo"));
        pumpEventsThrice();
        ++undos;
    }
    qInfo("3D undos: %d", undos);
    pages->setThreeDWorkspace(false);
    pumpEventsThrice();
    const bool stillThreeD = pages->threeDOn();
    const bool docks = pages->threeDDocksShown();
    const bool cameraLeft = camera(p, false) != nullptr;
    const bool flatAgain = is3d();
    // All four figures must be 0 here, unlike the lines above. flatAgain holds is3d() itself, so
    // it is 1 while the clip is still a 3D layer.
    run.check(!stillThreeD && !docks && !cameraLeft && !flatAgain,
              QStringLiteral("3D again puts the windows back; Undo takes the recording, the camera and the 3D layer "
                             "back (%1%2%3%4)")
                  .arg(bit(stillThreeD), bit(docks), bit(cameraLeft), bit(flatAgain)));
    // One more undo takes back the commit that made the clip flat at the start.
    if (was3d)
        run.window->runCommand(QStringLiteral("undo"));
    if (!qEnvironmentVariableIsEmpty("JORV_SAMPLE_OUT")) {
        library->showFolder(QStringLiteral("vfolder:2"));
        library->resize(760, 520);
        saveGrab(library, QStringLiteral("effects-panel.png"));
    }
}

} // namespace editor
