// Media into the project on their own: the undo and files areas with stub
// host callbacks stand in for the window.
#include "editor/export/proxymaker.h"
#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QJsonArray>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// The order of the members matters, since C++ builds them as declared: settings needs dir, undo
// needs context, files needs undo, and media needs them all. The callbacks hold this, so a Stubs
// must stay where it was built and not be copied.
struct Stubs
{
    TempDataDir dir;
    // Replies for the questions to come, used from the front. With none left the answer is No, so
    // a test that expects no question needs no setup.
    QList<int> answers;
    // Filled from two sides, the undo area's status callback and the media area's, so last() is
    // the latest text from either.
    QStringList notices;
    // Kept apart from notices, so a test can tell which of the two places a text was sent to.
    QStringList mediaNotices;
    QSet<int32_t> selected;
    QList<int> released;
    EditorContext context;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    // The modified callback calls back into undo itself through this, which stands in for the
    // window passing the state on.
    UndoArea undo{UndoArea::Services{&context},
                  UndoArea::Host{[] { return true; }, [this](bool modified) { undo.setModified(modified); }, [] {},
                                 [this](const QString &text) { notices.append(text); }, [](const QString &) {}}};
    FilesArea files{FilesArea::Services{nullptr, &context, &settings, &undo, dir.path()}, FilesArea::Host{}};
    ProxyMaker proxies;
    MediaArea media{MediaArea::Services{nullptr, &settings, &undo, &files, &proxies, dir.path()}, host()};

    // Runs while media is being built, and only stores lambdas. They read the members when they
    // are called, so a test may change answers or selected afterwards and the media area sees the
    // new value.
    MediaArea::Host host()
    {
        MediaArea::Host h;
        h.ask = [this](const QString &, const QString &, int, int) {
            return answers.isEmpty() ? int(QMessageBox::No) : answers.takeFirst();
        };
        h.showStatus = [this](const QString &text) { notices.append(text); };
        h.selection = [this] { return selected; };
        h.select = [this](const QSet<int32_t> &clips) { selected = clips; };
        // Notes the id before the media is gone, where the window would let go of what it has
        // open. The tests read the list to see whether a removal went ahead.
        h.removingMedia = [this](int mediaId, const Project &) { released.append(mediaId); };
        h.updateTitle = [](bool) {};
        h.projectChanged = [] {};
        h.showMediaNotice = [this](const QString &text) { mediaNotices.append(text); };
        return h;
    }

    // A 4 s, 29.97 fps picture file, as the reader would describe it.
    int addFilm(bool sound = false, const QString &name = QStringLiteral("film.mp4"), bool hdr = false)
    {
        // Filled in by hand, so the path need not exist and no decoder runs. An odd width and a
        // fractional rate are chosen here, and both come back changed in the sequence format.
        MediaInfo info;
        info.hdr = hdr;
        info.ok = true;
        info.hasVideo = true;
        info.hasAudio = sound;
        info.durationUs = 4000000;
        info.size = QSize(1281, 720);
        info.fps = 29.97;
        const QList<int> ids = media.addProbedMedia({dir.filePath(name)}, {info});
        // Gives 0 when nothing was added, which is why the tests check the result against 0.
        return ids.value(0);
    }
};

} // namespace

class TstMediaArea : public QObject
{
    Q_OBJECT
private slots:
    void placedFilmIsOneStepAndSelected();
    void hdrFilmIsSaidToBeHdr();
    void usedMediaGoesOnlyWhenTheUserSaysSo();
    void dropKeepsSoundOfOtherTracks_data();
    void dropKeepsSoundOfOtherTracks();
    void proxyOfOneFileIsKeptAtItsRate();
};

// Import and placement are two undo steps, each named in the status line. Placing a film with
// several clips must still count as one step and leave the new clips selected.
void TstMediaArea::placedFilmIsOneStepAndSelected()
{
    Stubs s;
    const int film = s.addFilm();
    QVERIFY(film != 0);
    QCOMPARE(s.undo.history().undoCount(), 1);
    QCOMPARE(s.notices.last(), QStringLiteral("Import"));
    // The folder of the imported file is stored, here the temporary one, so the next file dialog
    // can start from it.
    QCOMPARE(s.settings.value(QStringLiteral("lastMediaFolder")).toString(), s.dir.path());

    s.media.placeMedia(film, 10, 0);
    QCOMPARE(s.undo.history().undoCount(), 2);
    QCOMPARE(s.notices.last(), QStringLiteral("Place"));
    // The empty sequence took the film's format.
    QCOMPARE(s.undo.project().size, QSize(1280, 720));
    // From 1281x720 at 29.97 the sequence becomes 1280x720 at 30: the width is made even and the
    // rate a whole number.
    QCOMPARE(s.undo.project().fps, 30);
    QVERIFY(!s.selected.isEmpty());
    // The loop alone would pass on an empty selection, hence the check before it.
    for (int32_t id : std::as_const(s.selected))
        QCOMPARE(s.undo.project().clip(id)->start, 10);
}

// Checks the notice on two ways in: with media info filled in by hand, and with a real file that
// the reader has to recognise as HDR.
void TstMediaArea::hdrFilmIsSaidToBeHdr()
{
    Stubs s;
    // The plain film comes first and must leave no trace: the list compared below holds the one
    // notice for bright.mov and nothing else.
    QVERIFY(s.addFilm(false, QStringLiteral("plain.mp4")) != 0);
    QVERIFY(s.addFilm(false, QStringLiteral("bright.mov"), true) != 0);
    // Said in the media panel, where it stays, not in the status line that lets it go.
    QCOMPARE(s.mediaNotices, QStringList({QStringLiteral("bright.mov is HDR: SDR films show it mapped to SDR.")}));
    QVERIFY(s.notices.filter(QStringLiteral("HDR")).isEmpty());
    const QString night = s.dir.filePath(QStringLiteral("night.mov"));
    // A tiny real clip of 0.2 s, marked with BT.2020 primaries and the SMPTE 2084 transfer curve.
    // Nothing sets the hdr flag by hand this time, so it has to come from reading these marks.
    QVERIFY(testsupport::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=0.2", "-c:v", "libx264",
                                    "-pix_fmt", "yuv420p", "-color_primaries", "bt2020", "-color_trc", "smpte2084",
                                    "-colorspace", "bt2020nc", night}));
    QVERIFY(s.media.openFileArguments({night}));
    // The import itself is still reported in the status line; the HDR text goes to the panel
    // beside it.
    QCOMPARE(s.notices.last(), QStringLiteral("Imported: night.mov"));
    QCOMPARE(s.mediaNotices.last(), QStringLiteral("night.mov is HDR: SDR films show it mapped to SDR."));
}

// Removing media that clips still use asks first. No must leave history and host untouched, and
// Yes takes the media and its clips away in one undo step.
void TstMediaArea::usedMediaGoesOnlyWhenTheUserSaysSo()
{
    Stubs s;
    const int film = s.addFilm();
    s.media.placeMedia(film, 0, 0);
    const int steps = s.undo.history().undoCount();
    // No answer is queued, so the stub replies No.
    s.media.removeMedia(film);
    QCOMPARE(s.undo.history().undoCount(), steps);
    QVERIFY(s.released.isEmpty());

    s.answers = {int(QMessageBox::Yes)};
    s.media.removeMedia(film);
    QCOMPARE(s.undo.history().undoCount(), steps + 1);
    // The host was told once, for this film, and not during the refused attempt above.
    QCOMPARE(s.released, QList<int>({film}));
    QVERIFY(s.undo.project().clips.isEmpty());
}

void TstMediaArea::dropKeepsSoundOfOtherTracks_data()
{
    // Tracks present before the drop beyond V1/A1, the track dropped onto
    // (kind, place), and where the new picture and sound must land.
    QTest::addColumn<int>("extraVideo");
    QTest::addColumn<int>("extraAudio");
    QTest::addColumn<bool>("busyA2");
    QTest::addColumn<int>("dropKind");
    QTest::addColumn<int>("dropPlace");
    QTest::addColumn<int>("videoPlace");
    QTest::addColumn<int>("audioPlace");
    // Places count from 0 within one kind, so 1 is V2 or A2. Here cam1's sound lies on A1 and
    // there is no A2: the picture goes to V2, and the sound needs a new track at place 1 so as not
    // to overwrite A1.
    QTest::newRow("V2, no A2: A2 is made") << 1 << 0 << false << 0 << 1 << 1 << 1;
    QTest::newRow("V2 with an empty A2") << 1 << 1 << false << 0 << 1 << 1 << 1;
    // A1 and A2 both hold sound at the drop position, so the new sound lands at place 2, on a
    // track made for it.
    QTest::newRow("V2, A2 holds sound: A3 is made") << 1 << 1 << true << 0 << 1 << 1 << 2;
    // The drop is on a sound track this time (kind 1, place 1). The sound stays where it was
    // dropped and the picture looks for its partner, V2, since V1 holds cam1.
    QTest::newRow("A2 takes V2") << 1 << 1 << false << 1 << 1 << 1 << 1;
    QTest::newRow("A2, no V2: V2 is made") << 0 << 1 << false << 1 << 1 << 1 << 1;
}

// Lays cam1 on the first tracks, optionally fills A2, then drops cam2 over the same time. The old
// clips must be equal field by field afterwards, and the two new ones must lie at the places the
// row gives.
void TstMediaArea::dropKeepsSoundOfOtherTracks()
{
    QFETCH(int, extraVideo);
    QFETCH(int, extraAudio);
    QFETCH(bool, busyA2);
    QFETCH(int, dropKind);
    QFETCH(int, dropPlace);
    QFETCH(int, videoPlace);
    QFETCH(int, audioPlace);
    Stubs s;
    const int cam1 = s.addFilm(true, QStringLiteral("cam1.mp4"));
    const int cam2 = s.addFilm(true, QStringLiteral("cam2.mp4"));
    Project tracks = s.undo.project();
    for (int i = 0; i < extraVideo; ++i)
        tracks.addTrack(0);
    for (int i = 0; i < extraAudio; ++i)
        tracks.addTrack(1);
    s.undo.commit(tracks, QStringLiteral("Tracks"));
    // Fills V1 and, as cam1 has sound, a sound track too, starting at 0 like the drop that
    // follows. Without this overlap nothing could be overwritten.
    s.media.placeMedia(cam1, 0, s.undo.project().trackIds(0).value(0));
    if (busyA2) {
        Project busy = s.undo.project();
        const int32_t a2 = busy.trackIds(1).value(1);
        // Works on the copy, so it takes effect only with the commit below. An empty result would
        // mean that nothing was placed and the row would not test a busy A2.
        QVERIFY(!busy.placeMedia(cam1, 0, 50, 0, 0, a2, false).isEmpty());
        s.undo.commit(busy, QStringLiteral("Sound on A2"));
    }
    // Copied because the drop changes the project's list.
    const QList<Clip> before = s.undo.project().clips;
    const int steps = s.undo.history().undoCount();

    // Turns kind and place into a track id. The rows can't name ids, as those are handed out when
    // the tracks are made.
    s.media.placeMedia(cam2, 0, s.undo.project().trackIds(dropKind).value(dropPlace));
    // Making a track and placing on it has to be one undo step, also in the rows where a new track
    // is needed.
    QCOMPARE(s.undo.history().undoCount(), steps + 1);
    const Project &after = s.undo.project();
    // Every clip that was there is still there, untouched.
    for (const Clip &c : before) {
        const Clip *kept = after.clip(c.id);
        QVERIFY(kept);
        QCOMPARE(*kept, c);
    }
    // Two more than before: one picture clip and one sound clip.
    QCOMPARE(after.clips.size(), before.size() + 2);
    QCOMPARE(s.selected.size(), 2);
    for (int32_t id : std::as_const(s.selected)) {
        const Clip *c = after.clip(id);
        QCOMPARE(c->media, cam2);
        const int kind = after.track(c->track)->kind;
        // Compares the place among tracks of the same kind, since the id of a newly made track
        // isn't known beforehand.
        QCOMPARE(after.trackIds(kind).indexOf(c->track), kind == 0 ? videoPlace : audioPlace);
    }
    QString why;
    QVERIFY2(after.checkConsistency(&why), qPrintable(why));
}

// "Make a proxy" on one film of an unsaved 25 fps sequence: the proxy is made
// in the data folder at the film's own 29.97 a second and becomes its proxy.
void TstMediaArea::proxyOfOneFileIsKeptAtItsRate()
{
    Stubs s;
    const QString film = s.dir.filePath(QStringLiteral("ntsc.mp4"));
    // The rate is given as the exact fraction 30000/1001, so it can be compared as text at the end
    // without rounding.
    QVERIFY(testsupport::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30000/1001:duration=1", "-c:v",
                                    "libx264", "-pix_fmt", "yuv420p", film}));
    QVERIFY(s.media.openFileArguments({film}));
    const int id = s.undo.project().media.constFirst().id;
    // Does the window's part: the maker reports a finished file, and the media area enters it into
    // the project. Without this link the proxy would be made but the project would never name it,
    // and the wait below would time out.
    QObject::connect(&s.proxies, &ProxyMaker::done, &s.proxies,
                     [&s](int media, const QString &path, bool ok, const QString &message) {
                         s.media.proxyFinished(media, path, ok, message);
                     });
    s.media.requestProxy(id, true);
    // The proxy is made in the background, so this keeps the event loop turning until the project
    // has it, for 60 s at most.
    QTRY_VERIFY_WITH_TIMEOUT(!s.undo.project().mediaById(id)->proxy.isEmpty(), 60000);
    const QString proxy = s.undo.project().mediaById(id)->proxy;
    QVERIFY2(proxy.startsWith(s.dir.filePath(QStringLiteral("proxies/"))), qPrintable(proxy));
    const QJsonObject v = testsupport::probe(proxy).value("streams").toArray().first().toObject();
    // The sequence's rate must not leak into the proxy: 25/1 here would mean the film had been
    // resampled, and its frames would no longer match the original's.
    QCOMPARE(v.value("r_frame_rate").toString(), QStringLiteral("30000/1001"));
    // At 160x120 the film is small already, and the proxy keeps its size.
    QCOMPARE(v.value("width").toInt(), 160);
    QCOMPARE(v.value("height").toInt(), 120);
}

QTEST_MAIN(TstMediaArea)
#include "tst_mediaarea.moc"
