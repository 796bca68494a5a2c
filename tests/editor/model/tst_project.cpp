/*
 * Checks the basic rules of Project and its parts: the state of a new project, how ids are handed
 * out, the order of tracks, markers and cues, and the lookups by id, frame and track. A new
 * project uses ids 1 to 5 for its tracks and its sequence, so the first id that a test gets is 6.
 * The slots start from projects of their own and can run in any order. Clips are put straight into
 * the list where a test needs overlaps or a certain list order.
 */
#include "editor/model/project.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

using namespace editor;

using testsupport::makeClip;

class TestProject : public QObject {
    Q_OBJECT
private slots:
    void newProject();
    void addTrackKeepsVideoFirst();
    void addMediaTakesCounter();
    void markersKeepDuplicates();
    void mediaFrames_data();
    void mediaFrames();
    void displayName_data();
    void displayName();
    void trackLabels();
    void clipQueries();
    void freeTrack();
    void sameCut();
    void subtitleTracks();
    void transitionIsSet();
    void offeredFormats();
};

void TestProject::newProject()
{
    const Project p;
    QCOMPARE(p.size, QSize(1920, 1080));
    QCOMPARE(p.fps, 25);
    QCOMPARE(p.tracks.size(), 4);
    // Kind 0 is video and kind 1 is audio; the ids run on through both kinds.
    QCOMPARE(p.trackIds(0), (QList<int32_t> {1, 2}));
    QCOMPARE(p.trackIds(1), (QList<int32_t> {3, 4}));
    QCOMPARE(p.sequenceId, 5);
    QCOMPARE(p.nextId, 6);
    QCOMPARE(p.sequenceName, QStringLiteral("Sequence 1"));
    QCOMPARE(p.markIn, -1);
    QCOMPARE(p.markOut, -1);
    QVERIFY(p.media.isEmpty() && p.clips.isEmpty() && p.markers.isEmpty() && p.buses.isEmpty());
    QVERIFY(p.sequences.isEmpty() && p.subtitles.isEmpty());
    QCOMPARE(p.rundown, Rundown());
    QCOMPARE(p.master, Bus());
    QCOMPARE(p.endFrame(), 0);
}

void TestProject::addTrackKeepsVideoFirst()
{
    Project p;
    // The new video track goes in after the last video track, at index 2, not at the end of the
    // list. Labels count within a kind, so A1 and A2 keep their names.
    QCOMPARE(p.addTrack(0), 6);
    QStringList labels;
    for (const Track& t : p.tracks)
        labels << p.trackLabel(t.id);
    QCOMPARE(labels, (QStringList {"V1", "V2", "V3", "A1", "A2"}));
    QCOMPARE(p.tracks.at(2).id, 6);

    Project noAudio;
    // With no audio track to stand in front of, the new video track has to go to the end.
    noAudio.tracks.removeIf([](const Track& t) { return t.kind == 1; });
    const int32_t id = noAudio.addTrack(0);
    QCOMPARE(noAudio.tracks.last().id, id);
}

void TestProject::addMediaTakesCounter()
{
    Project p;
    Media m;
    // An id already set on the media is overwritten by the project's counter, so two media cannot
    // clash.
    m.id = 42;
    QCOMPARE(p.addMedia(m), 6);
    QCOMPARE(p.media.first().id, 6);
    QCOMPARE(p.nextId, 7);
    QVERIFY(p.mediaById(6));
    QVERIFY(!p.mediaById(42));
}

void TestProject::markersKeepDuplicates()
{
    Project p;
    // Markers are put in frame order as they are added, and a second one on frame 50 is kept
    // beside the first.
    p.addMarker(50, "b");
    p.addMarker(10, "a");
    p.addMarker(50, "c");
    QCOMPARE(p.markers.size(), 3);
    QCOMPARE(p.markers.first().frame, 10);
    QCOMPARE(p.markers.at(1).frame, 50);
    QCOMPARE(p.markers.at(2).frame, 50);
}

void TestProject::mediaFrames_data()
{
    QTest::addColumn<bool>("still");
    QTest::addColumn<qint64>("durationUs");
    QTest::addColumn<QString>("generator");
    QTest::addColumn<qint64>("expected");
    // A still has no end of its own, so it gets the top of the frame range, whatever its duration
    // says.
    QTest::newRow("still") << true << qint64(0) << QString() << qint64(2305843009213693951LL);
    QTest::newRow("no duration") << false << qint64(0) << QString() << qint64(1);
    // 1.99 s * 25 = 49.75 frames. Only whole frames count, so the result is 49, but a media never
    // has fewer than 1.
    QTest::newRow("truncated") << false << qint64(1990000) << QString() << qint64(49);
    QTest::newRow("empty sequence") << false << qint64(0) << QStringLiteral("sequence") << qint64(1);
    // Duration times rate would overflow 64 bits. INT64_MAX / 25 is the longest duration that can
    // still be multiplied by 25, and the expected value divides first for the same reason.
    QTest::newRow("huge duration does not overflow") << false << qint64(INT64_MAX) << QString()
                                                    << qint64(INT64_MAX / 25 * 25 / 1000000);
}

void TestProject::mediaFrames()
{
    QFETCH(bool, still);
    QFETCH(qint64, durationUs);
    QFETCH(QString, generator);
    QFETCH(qint64, expected);
    Project p;
    Media m;
    m.still = still;
    m.durationUs = durationUs;
    m.generator = generator;
    // The project has no sequence with this id, so the generator row also covers a reference that
    // leads nowhere.
    m.sequence = 999;
    QCOMPARE(p.mediaFrames(m), expected);
}

void TestProject::displayName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("title wins") << "Opening" << "text" << "" << "Opening";
    QTest::newRow("generator") << "" << "text" << "" << "3D title";
    QTest::newRow("scene") << "" << "jvscene" << "" << "3D scene";
    // Generator names are matched with their case: "Text" is not "text", so the name falls through
    // to the file name, without its folder.
    QTest::newRow("case differs") << "" << "Text" << "/media/a/clip.mov" << "clip.mov";
    QTest::newRow("file") << "" << "" << "/media/a/b.wav" << "b.wav";
    QTest::newRow("nothing") << "" << "" << "" << "";
}

void TestProject::displayName()
{
    QFETCH(QString, title);
    QFETCH(QString, generator);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    Media m;
    m.title = title;
    m.generator = generator;
    m.path = path;
    QCOMPARE(m.displayName(), expected);
}

void TestProject::trackLabels()
{
    const Project p;
    QCOMPARE(p.trackLabel(1), QStringLiteral("V1"));
    QCOMPARE(p.trackLabel(4), QStringLiteral("A2"));
    QCOMPARE(p.trackLabel(77), QString());
}

void TestProject::clipQueries()
{
    Project p;
    // Clips 10 (0-20) and 11 (5-15) overlap on track 1 on purpose, and 13 on track 3 is the one
    // that ends last, at 100.
    p.clips = {makeClip(10, 0, 1, 0, 20), makeClip(11, 0, 1, 5, 10), makeClip(12, 0, 1, 40, 5), makeClip(13, 0, 3, 0, 100)};
    QCOMPARE(p.clipAt(1, 7)->id, 10); // the earlier one in list order
    // The end of a clip is exclusive: 0-20 covers frames 0 to 19.
    QCOMPARE(p.clipAt(1, 20), nullptr);
    QCOMPARE(p.endFrame(), 100);
    const QList<const Clip*> onTrack = p.clipsOnTrack(1);
    QCOMPARE(onTrack.size(), 3);
    QCOMPARE(onTrack.last()->id, 12);
    QCOMPARE(std::as_const(p).clip(99), nullptr);
    // The pointer leads into the project's own list, so the change shows up in p.clips.
    p.clip(11)->label = 3;
    QCOMPARE(p.clips.at(1).label, 3);
}

void TestProject::freeTrack()
{
    Project p;
    p.clips = {makeClip(10, 0, 1, 0, 20)};
    QCOMPARE(p.freeTrack(0, 20, 30), 1); // a clip ending at from does not block
    // Clip 10 still covers 10-20 on track 1, so the search moves on to the next video track. Once
    // that one is locked no track is left, and the answer is 0, which no track has as its id.
    QCOMPARE(p.freeTrack(0, 10, 30), 2);
    p.track(2)->locked = true;
    QCOMPARE(p.freeTrack(0, 10, 30), 0);
    QCOMPARE(p.freeTrack(1, 0, 1000), 3);
}

void TestProject::sameCut()
{
    Project a;
    a.clips = {makeClip(10, 0, 1, 0, 20), makeClip(11, 0, 3, 0, 20)};
    Project b = a;
    // On or off, label, media and list order do not belong to the cut, so they must not make two
    // projects differ.
    b.clips[0].enabled = false;
    b.clips[0].label = 4;
    b.media.append(Media());
    QVERIFY(a.sameCut(b));
    std::swap(b.clips[0], b.clips[1]);
    QVERIFY(a.sameCut(b));
    Project c = a;
    // This is the very next double after 1.0, so speeds have to be compared exactly and not within
    // a tolerance.
    c.clips[0].speed = std::nextafter(1.0, 2.0);
    QVERIFY(!a.sameCut(c));
    Project d = a;
    d.clips[1].id = 99;
    QVERIFY(!a.sameCut(d));
    Project e = a;
    e.addTrack(1);
    QVERIFY(!a.sameCut(e));
}

void TestProject::subtitleTracks()
{
    Project p;
    const int32_t id = p.addSubtitleTrack("English", "en");
    QCOMPARE(id, 6);
    QCOMPARE(p.subtitleTrack(id)->language, QStringLiteral("en"));
    // Refers into the project's list, so it must not be used after another subtitle track is
    // added.
    SubtitleTrack& t = *p.subtitleTrack(id);
    // b and c start on the same frame; b, which ends sooner and was added first, has to stay in
    // front of c.
    t.cues = {{10, 20, "b", -1}, {5, 9, "a", -1}, {10, 30, "c", -1}};
    t.sortCues();
    QCOMPARE(t.cues.at(0).text, QStringLiteral("a"));
    QCOMPARE(t.cues.at(1).text, QStringLiteral("b"));
    QCOMPARE(t.cues.at(2).text, QStringLiteral("c"));
}

void TestProject::transitionIsSet()
{
    Transition t;
    // A transition counts as set only with both a kind and a length; either one missing means
    // there is none.
    QVERIFY(!t.isSet());
    t.kind = "dissolve";
    QVERIFY(!t.isSet());
    t.length = 1;
    QVERIFY(t.isSet());
}

void TestProject::offeredFormats()
{
    QCOMPARE(offeredFrameRates(), (QList<int> {24, 25, 30, 50, 60, 120, 240}));
    QCOMPARE(offeredFrameSizes().size(), 10);
    QCOMPARE(offeredFrameSizes().last(), QSize(1080, 1080));
    // Wrapped in QByteArray so that the characters are compared and not two addresses.
    QCOMPARE(QByteArray(EffectPackMagic), QByteArray("JVPXF"));
    QCOMPARE(numberSchema().value("type").toString(), QStringLiteral("number"));
    QCOMPARE(stringSchema().value("type").toString(), QStringLiteral("string"));
}

QTEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
