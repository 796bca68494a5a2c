// A scripted session on the offscreen window: import, place, blade, ripple
// delete, trim, undo and redo everything, save and reopen. Each action is one
// undo step and the reopened document has the same bytes.
#include "tests/editor/ui/windowfixture.h"

#include "editor/model/document.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"

#include <QFile>
#include <QTest>

using namespace editor;

class TstEditSession : public QObject
{
    Q_OBJECT
private slots:
    void session();
};

void TstEditSession::session()
{
    WindowFixture f;
    const QString media = f.dir.path() + QStringLiteral("/shot.mp4");
    testsupport::VideoSpec spec;
    spec.frames = 100;
    // The tone gives the file a sound stream, so placing it makes two clips, picture and sound.
    spec.withTone = true;
    QString error;
    QVERIFY2(testsupport::makeVideo(media, spec, &error), qPrintable(error));

    // states[i] is the project after i actions, and states[0] is the one before the first. The
    // undo and redo loops below count on this.
    QList<Project> states{f.w().undoArea()->project()};
    // Call this once after each action. The check comes before the append, so the undo count must
    // equal the old size: after the import there is one state and one undo step. An action that
    // made no step or two steps fails here.
    const auto step = [&](const char *what) {
        QVERIFY2(f.w().undoArea()->history().undoCount() == states.size(), what);
        states.append(f.w().undoArea()->project());
        QString why;
        QVERIFY2(f.w().undoArea()->project().checkConsistency(&why), qPrintable(why));
        f.now += 5000; // no two actions merge
    };

    const QList<int> imported = f.w().mediaArea()->importFiles({media});
    QCOMPARE(imported.size(), 1);
    step("import");
    const int32_t videoTrack = f.w().undoArea()->project().trackIds(0).constFirst();
    f.w().mediaArea()->placeMedia(imported.constFirst(), 0, videoTrack);
    QCOMPARE(f.w().undoArea()->project().clips.size(), 2); // picture and sound
    step("place");

    f.w().panels()->timeline()->setSelection({});
    // With nothing selected the blade cuts picture and sound at frame 40, so two clips become
    // four.
    f.w().panels()->timeline()->setPlayhead(40, false);
    f.w().runCommand(QStringLiteral("cutAll"));
    QCOMPARE(f.w().undoArea()->project().clips.size(), 4);
    step("blade");

    // The first picture piece goes and the rest closes up.
    const Clip *head = f.w().undoArea()->project().clipAt(videoTrack, 10);
    QVERIFY(head);
    // The linked sound piece has to be selected too, so that both heads go and two clips remain.
    f.w().panels()->timeline()->setSelection(f.w().undoArea()->project().withLinked({head->id}));
    f.w().runCommand(QStringLiteral("rippleDelete"));
    QCOMPARE(f.w().undoArea()->project().clips.size(), 2);
    // The source has 100 frames and 40 were cut off, so the remaining 60 now start at frame 0.
    QCOMPARE(f.w().undoArea()->project().clipAt(videoTrack, 0)->length, qint64(60));
    step("ripple delete");

    f.w().panels()->timeline()->setSelection({f.w().undoArea()->project().clipAt(videoTrack, 0)->id});
    f.w().runCommand(QStringLiteral("trimEndShorter"));
    QCOMPARE(f.w().undoArea()->project().clipAt(videoTrack, 0)->length, qint64(59));
    step("trim");

    // The whole project is compared at each step, so an undo that restores only the cut would
    // fail. The loop stops at index 1, which brings back states[0].
    for (qsizetype i = states.size() - 1; i > 0; --i) {
        f.w().undoArea()->undo();
        QVERIFY2(f.w().undoArea()->project() == states.at(i - 1), qPrintable(QStringLiteral("undo to %1").arg(i - 1)));
    }
    QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
    for (qsizetype i = 1; i < states.size(); ++i) {
        f.w().undoArea()->redo();
        QVERIFY2(f.w().undoArea()->project() == states.at(i), qPrintable(QStringLiteral("redo to %1").arg(i)));
    }

    // The window takes this path as the answer to its question for a file name.
    f.saveAnswer = f.dir.path() + QStringLiteral("/session.jorvedit");
    QVERIFY(f.w().filesArea()->save());
    QFile saved(f.saveAnswer);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Saving must add nothing of its own to what the model writes.
    QCOMPARE(bytes, states.constLast().writeDocument());

    // The window is opened again before loading, so the project has to come from the file.
    f.open();
    QVERIFY(f.w().filesArea()->openProject(f.saveAnswer));
    // Writing the loaded project again must give the same bytes, so reading loses nothing that
    // writing keeps.
    QCOMPARE(f.w().undoArea()->project().writeDocument(), bytes);
    QVERIFY(f.w().undoArea()->project() == states.constLast());
    QVERIFY(!f.w().undoArea()->isModified());
}

QTEST_MAIN(TstEditSession)
#include "tst_editsession.moc"
