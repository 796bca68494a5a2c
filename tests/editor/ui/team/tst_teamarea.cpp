// Team work on its own: the undo and files areas and stub host callbacks
// stand in for the window and its timeline.
#include "editor/team/team.h"
#include "editor/ui/team/teamarea.h"
#include "tests/editor/ui/areastubs.h"
#include "tests/support/teamfolder.h"

#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace editor;

namespace {

struct Stubs : AreaStubs
{
    int readOnly = -1;
    int marked = 0;
    int stops = 0;
    qint64 now = 5000;
    std::unique_ptr<TeamArea> area;

    explicit Stubs(const QString &storedName = QString())
    {
        if (!storedName.isEmpty())
            settings.setValue(QStringLiteral("team/name"), storedName);
        context->registerFolderChooser([](QWidget *, const QString &) { return QString(); });
        context->registerWindowClock([this] { return now; });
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
    void theHeartbeatKeepsTheWindowsClock();
    void aLockLeftByACrashIsTakenBackWithAWord();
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

void TstTeamArea::theHeartbeatKeepsTheWindowsClock()
{
    Stubs s(QStringLiteral("Ani"));
    const QString film = s.dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = testsupport::writeTeam(film, {QStringLiteral("Ani"), QStringLiteral("owner")});
    Team *team = s.area->team();
    team->setProject(film);
    QVERIFY(team->isEditing());
    QSignalSpy changed(team, &Team::changed);
    s.now += Team::kBeatMs - 1;
    team->pulse();
    QCOMPARE(changed.size(), 0);
    s.now += 1;
    team->pulse();
    QCOMPARE(changed.size(), 1);
    // The beat renewed the lock; the next one is thirty seconds of this clock away.
    QCOMPARE(Team::readJsonFile(folder + QStringLiteral("/lock.json")).value(QStringLiteral("user")).toString(),
             QStringLiteral("Ani"));
    team->pulse();
    QCOMPARE(changed.size(), 1);
    s.now += Team::kBeatMs;
    team->pulse();
    QCOMPARE(changed.size(), 2);
}

// The user's own editor ended here without letting go of the lock: opening
// the project again lets the user edit it at once, and says why.
void TstTeamArea::aLockLeftByACrashIsTakenBackWithAWord()
{
    Stubs s(QStringLiteral("Ani"));
    s.area->connectTeam();
    const QString film = s.dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = testsupport::writeTeam(film, {QStringLiteral("Ani"), QStringLiteral("owner")});
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 gone = ended.processId();
    QVERIFY(ended.waitForFinished());
    testsupport::writeTeamJson(folder + QStringLiteral("/lock.json"),
                               QJsonObject{{QStringLiteral("user"), QStringLiteral("Ani")},
                                           {QStringLiteral("machine"), QHostInfo::localHostName()},
                                           {QStringLiteral("beat"), testsupport::isoTime(15)},
                                           {QStringLiteral("session"), QStringLiteral("the crashed run")},
                                           {QStringLiteral("pid"), gone}});
    s.area->team()->setProject(film);
    QVERIFY(s.area->canEdit());
    QCOMPARE(s.notices.filter(QStringLiteral("You edit again")).size(), 1);
    QCOMPARE(s.readOnly, 0);
}

QTEST_MAIN(TstTeamArea)
#include "tst_teamarea.moc"
