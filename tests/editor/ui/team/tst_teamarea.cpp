// Team work on its own: the undo and files areas and stub host callbacks
// stand in for the window and its timeline.
#include "editor/team/team.h"
#include "editor/ui/team/teamarea.h"
#include "tests/editor/ui/areastubs.h"

#include <QTest>

using namespace editor;

namespace {

struct Stubs : AreaStubs
{
    int readOnly = -1;
    int marked = 0;
    int stops = 0;
    std::unique_ptr<TeamArea> area;

    explicit Stubs(const QString &storedName = QString())
    {
        if (!storedName.isEmpty())
            settings.setValue(QStringLiteral("team/name"), storedName);
        context->registerFolderChooser([](QWidget *, const QString &) { return QString(); });
        TeamArea::Host host;
        host.showStatus = [this](const QString &text) { notices.append(text); };
        host.stopPlayback = [this] { ++stops; };
        host.setReadOnly = [this](bool on) { readOnly = on; };
        host.setCommentMarks = [this](const QList<TimelineWidget::CommentMark> &) { ++marked; };
        area = std::make_unique<TeamArea>(TeamArea::Services{&window, context.get(), &settings, &undo, &files}, host);
    }
};

} // namespace

class TstTeamArea : public QObject
{
    Q_OBJECT
private slots:
    void withoutTeamWorkEveryoneEdits();
};

void TstTeamArea::withoutTeamWorkEveryoneEdits()
{
    Stubs s(QStringLiteral("Ani"));
    QCOMPARE(s.area->team()->user(), QStringLiteral("Ani"));
    QVERIFY(!s.area->hasTeam());
    QVERIFY(s.area->teamUser().isEmpty());
    QVERIFY(s.area->canEdit());
    QVERIFY(s.notices.isEmpty());

    s.area->connectTeam();
    emit s.area->team()->changed();
    QCOMPARE(s.readOnly, 0);
    QCOMPARE(s.marked, 1);
    QCOMPARE(s.settings.value(QStringLiteral("team/name")).toString(), QStringLiteral("Ani"));

    // No project file: another's save has nothing to read again.
    QVERIFY(!s.area->reloadTeamProject(QStringLiteral("Reloaded")));
    // No folder chosen: the hand-over stops before anything is asked or stopped.
    s.area->handOver();
    QCOMPARE(s.stops, 0);
}

QTEST_MAIN(TstTeamArea)
#include "tst_teamarea.moc"
