// The project's sequences on their own: an undo area and stub host
// callbacks stand in for the window, its timeline and program monitor.
#include "editor/ui/timeline/sequencesarea.h"
#include "tests/editor/ui/areastubs.h"

#include <QMessageBox>
#include <QTest>

using namespace editor;

namespace {

// Queues stand in for the user: the test fills names and answers before a call, and each question
// takes the next entry. An empty answers list means No. The callbacks hold a pointer to this
// object, so it must not be copied or moved, and area comes last so that the lists they use are
// built before it and destroyed after it.
struct Stubs : AreaStubs
{
    QStringList names;
    QList<int> answers;
    QList<qint64> seeks;
    int shown = 0;
    SequencesArea area{
        SequencesArea::Services{&undo},
        SequencesArea::Host{[this](const QString &, const QString &, int, int) {
                                return answers.isEmpty() ? int(QMessageBox::No) : answers.takeFirst();
                            },
                            [this](const QString &, const QString &, const QString &, bool *ok) {
                                *ok = !names.isEmpty();
                                // With no name queued, ok is false, just as when the user cancels
                                // the name dialog.
                                return *ok ? names.takeFirst() : QString();
                            },
                            [this](const QString &text) { notices.append(text); }, [] { return QSet<int32_t>(); },
                            [](const QSet<int32_t> &) {}, [] {}, [this](qint64 frame) { seeks.append(frame); },
                            [this] { ++shown; }}};
};

} // namespace

class TstSequencesArea : public QObject
{
    Q_OBJECT
private slots:
    void sequencesComeAndGoAsSteps();
};

void TstSequencesArea::sequencesComeAndGoAsSteps()
{
    Stubs s;
    const int32_t first = s.undo.project().sequenceId;
    s.area.deleteSequence();
    QCOMPARE(s.notices.last(), QStringLiteral("The only sequence cannot be deleted"));

    // The spaces check that the name is trimmed. The new sequence is also the open one afterwards.
    s.names = {QStringLiteral("  Trailer  ")};
    s.area.newSequence();
    QCOMPARE(s.undo.project().sequenceName, QStringLiteral("Trailer"));
    QCOMPARE(s.undo.history().undoCount(), 1);

    // Opening another sequence is no step; the playhead goes to the frame.
    s.area.openSequence(first, 7);
    QCOMPARE(s.undo.project().sequenceId, first);
    QCOMPARE(s.undo.history().undoCount(), 1);
    // The count covers the whole test so far, so creating the sequence did not run this callback;
    // opening one did.
    QCOMPARE(s.shown, 1);
    QCOMPARE(s.seeks, QList<qint64>{7});

    // Without this the stub would answer No. The open sequence is the one deleted, so the
    // remaining one has to take its place.
    s.answers = {QMessageBox::Yes};
    s.area.deleteSequence();
    QCOMPARE(s.undo.project().sequenceList().size(), 1);
    QCOMPARE(s.undo.project().sequenceName, QStringLiteral("Trailer"));

    // The stub host reports an empty selection, so this ends in a notice.
    s.area.nestIntoNewSequence();
    QCOMPARE(s.notices.last(), QStringLiteral("Select the clips to nest"));
}

QTEST_MAIN(TstSequencesArea)
#include "tst_sequencesarea.moc"
