// The timeline's "Sync by sound": clips of one event moved onto the first,
// and those it could not match named, left where they were and selected.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/timeline/timelinecommandsarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"

#include <QTest>

using namespace editor;

// Runs the command in a whole window on sound files made for the test, because the matching needs
// real audio to compare.
class TstSyncBySoundCommand : public QObject
{
    Q_OBJECT
private slots:
    void namesWhatItCouldNotMatch();
};

void TstSyncBySoundCommand::namesWhatItCouldNotMatch()
{
    WindowFixture f;
    Project p = f.w().undoArea()->project();
    p.fps = 25;
    // Each clip needs a sound track of its own, since all three start at the same frame.
    while (p.trackIds(1).size() < 3)
        p.addTrack(1);
    // The second recorder started 1.52 s (38 frames) after the first; the third heard only a beat.
    const struct {
        QString name;
        double late;
        bool periodic;
    } recorders[] = {{QStringLiteral("one.mkv"), 0, false},
                     {QStringLiteral("two.mkv"), 1.52, false},
                     {QStringLiteral("beat.mkv"), 0, true}};
    QList<int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        const QString path = f.dir.filePath(recorders[i].name);
        QString error;
        QVERIFY2(testsupport::makeEventFilm(path, Qt::gray, 12, recorders[i].late, recorders[i].periodic, &error),
                 qPrintable(error));
        Media m;
        m.path = path;
        m.hasAudio = true;
        // 12 seconds at 25 frames a second are the 300 frames given to the clip below, so it uses
        // the whole file.
        m.durationUs = 12000000;
        Clip c;
        c.id = p.takeId();
        c.media = p.addMedia(m);
        c.track = p.trackIds(1).at(i);
        c.start = 100;
        c.length = 300;
        p.clips.append(c);
        ids.append(c.id);
    }
    // The clips were appended directly to the list, so their order has to be restored before the
    // project is committed.
    p.sortClips();
    f.w().undoArea()->commit(p, QStringLiteral("Sounds"));
    f.w().panels()->timeline()->setSelection(QSet<int32_t>(ids.cbegin(), ids.cend()));
    f.w().timelineCommandsArea()->run(QStringLiteral("syncSound"));

    const Project &after = f.w().undoArea()->project();
    // The second clip should move from 100 to 100 + 1.52 * 25 = 138; one frame either way is
    // allowed, as sound is matched more finely than frames.
    QVERIFY2(std::abs(after.clip(ids.at(1))->start - 138) <= 1, qPrintable(QString::number(after.clip(ids.at(1))->start)));
    QCOMPARE(after.clip(ids.at(0))->start, 100);
    QCOMPARE(after.clip(ids.at(2))->start, 100);
    // All three were selected before. Only the unmatched clip stays selected, so the user can find
    // it and place it by hand.
    QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{ids.at(2)});
    const QString said = f.w().bars()->statusText();
    // The count is 1, not 2: the first clip is what the others are matched to and is not counted
    // as synced.
    QVERIFY2(said.startsWith(QStringLiteral("beat.mkv (")) && said.endsWith(QStringLiteral("; 1 synced")), qPrintable(said));
}

QTEST_MAIN(TstSyncBySoundCommand)
#include "tst_syncbysoundcommand.moc"
