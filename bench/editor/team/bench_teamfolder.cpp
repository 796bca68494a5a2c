// What the review panel's refresh reads of a large team folder (2,000
// comments, 200 versions, 20,000 history lines): comments, versions and
// history, timed here and measured for peak memory in a child of this
// program, side by side with find and jq reading the same files.
#include "bench/support/benchsupport.h"
#include "editor/model/project.h"
#include "editor/team/team.h"
#include "tests/support/programrun.h"
#include "tests/support/teamfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace editor;

namespace {

constexpr int kComments = 2000;
constexpr int kVersions = 200;
constexpr int kHistoryLines = 20000;
constexpr double kGoalMs = 150;

QString timeText(int secondsAgo)
{
    return QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate);
}

// The folder, made once per run of the program.
const QString &folder()
{
    static QTemporaryDir dir;
    static const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    static bool made = false;
    if (!made) {
        made = true;
        const QString team = testsupport::writeTeam(film, {QStringLiteral("Anna"), QStringLiteral("owner")});
        const QByteArray project = Project().writeDocument();
        if (QFile file(film); file.open(QIODevice::WriteOnly))
            file.write(project);
        for (int i = 0; i < kComments; ++i) {
            const QString id = QStringLiteral("c-20250314-%1-Anna-%2")
                                   .arg(100000 + i % 900000, 6, 10, QLatin1Char('0'))
                                   .arg(i, 6, 16, QLatin1Char('0'));
            testsupport::writeCommentFile(team, id, QStringLiteral("Anna"), i * 7, 0,
                                          QStringLiteral("Comment number %1 on the cut").arg(i), QString(), i);
            if (i % 4 == 0)
                testsupport::writeResolution(team, id, QStringLiteral("Ben"), true, i / 2);
        }
        for (int i = 0; i < kVersions; ++i) {
            const QString id = QStringLiteral("v-20250314-%1-Anna").arg(100000 + i, 6, 10, QLatin1Char('0'));
            testsupport::writeTeamJson(team + QStringLiteral("/versions/") + id + QStringLiteral(".json"),
                                       QJsonObject{{QStringLiteral("author"), QStringLiteral("Anna")},
                                                   {QStringLiteral("time"), timeText(kVersions - i)},
                                                   {QStringLiteral("note"), QStringLiteral("cut %1").arg(i)}});
            QFile copy(team + QStringLiteral("/versions/") + id + QStringLiteral(".jorvedit"));
            if (copy.open(QIODevice::WriteOnly))
                copy.write(project);
            if (i % 10 == 0)
                testsupport::writeTeamJson(team + QStringLiteral("/decisions/") + id + QStringLiteral("-Cleo-1.json"),
                                           QJsonObject{{QStringLiteral("version"), id},
                                                       {QStringLiteral("status"), QStringLiteral("approved")},
                                                       {QStringLiteral("by"), QStringLiteral("Cleo")},
                                                       {QStringLiteral("time"), timeText(i)}});
        }
        for (const char *name : {"Anna", "Ben", "Cleo", "Dara"}) {
            QFile history(team + QStringLiteral("/history/") + QLatin1String(name) + QStringLiteral(".jsonl"));
            if (!history.open(QIODevice::WriteOnly))
                continue;
            QByteArray lines;
            for (int i = 0; i < kHistoryLines / 4; ++i)
                lines += QJsonDocument(QJsonObject{{QStringLiteral("time"), timeText(i)},
                                                   {QStringLiteral("user"), QLatin1String(name)},
                                                   {QStringLiteral("what"), QStringLiteral("Trim clip %1").arg(i)}})
                             .toJson(QJsonDocument::Compact)
                    + '\n';
            history.write(lines);
        }
    }
    return film;
}

// One refresh of the review panel's lists.
qsizetype refresh(const Team &team)
{
    return team.comments().size() + team.versions().size() + team.history(500).size();
}

QString peerScript(const QString &team)
{
    return QStringLiteral("find '%1/comments' -name 'c-*.json' -exec jq -c . {} + >/dev/null && "
                          "find '%1/versions' -name 'v-*.json' -exec jq -c . {} + >/dev/null && "
                          "find '%1/decisions' -name '*.json' -exec jq -c . {} + >/dev/null && "
                          "find '%1/history' -name '*.jsonl' -exec jq -c . {} + >/dev/null")
        .arg(team);
}

double peakMib(const QString &program, const QStringList &args)
{
    QProcess p;
    const testsupport::ProgramRun r = testsupport::runToEndMeasured(p, program, args, 120000);
    return r.code == 0 && r.peakKib > 0 ? r.peakKib / 1024.0 : -1;
}

void BM_TeamRefresh(benchmark::State &state)
{
    Team team;
    team.setUser(QStringLiteral("Anna"));
    team.setProject(folder());
    if (team.comments().size() != kComments || team.versions().size() != kVersions
        || team.history(kHistoryLines + 1).size() != kHistoryLines) {
        state.SkipWithError("the team folder was not made whole");
        return;
    }
    benchsupport::medianOfRuns(state, kGoalMs, [&team] { benchmark::DoNotOptimize(refresh(team)); });
    state.counters["peak_mib"] =
        peakMib(QCoreApplication::applicationFilePath(), {QStringLiteral("--refresh-once"), folder()});
}
BENCHMARK(BM_TeamRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FindAndJq(benchmark::State &state)
{
    const QString script = peerScript(teamFolder(folder()));
    benchsupport::medianOfRuns(state, 0, [&script] {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        p.waitForFinished(120000);
    });
    state.counters["peak_mib"] = peakMib(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
}
BENCHMARK(BM_FindAndJq)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child whose peak memory is measured: one refresh, nothing else.
    if (argc == 3 && qstrcmp(argv[1], "--refresh-once") == 0) {
        Team team;
        team.setProject(QString::fromLocal8Bit(argv[2]));
        return refresh(team) > 0 ? 0 : 1;
    }
    return benchsupport::runBenchmarks(argc, argv);
}
